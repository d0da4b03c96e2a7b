#pragma once
#pragma GCC visibility push(default)
// Widgets for the container's form controls. Each draws its control (the model is the source of
// truth) and redraws whenever the control tells its view that something changed
// (HostedControl::onViewChanged); each turns a user's input into the control's simulated input,
// so a real key press and a test's key press raise the same events in the same order:
//
//   TextBoxWidget     QLineEdit   characters -> TextBox::typeText (KeyPress, edit, Change);
//                                 Backspace, Delete, Left, Right, Home, End -> pressKey; what Qt
//                                 edits by itself (paste, cut, undo) -> editByUser (Change)
//   ComboBoxWidget    QComboBox   a chosen item -> chooseItem (Click); typing and keys as above
//                                 (style 0) or -> typeText / pressKey (style 2)
//   CheckBoxWidget    QCheckBox   a click or Space -> CheckBox::click (Click); grayed is shown
//                                 partly checked; Alignment 1 puts the caption on the left
//   HScrollBarWidget  QScrollBar  arrows, track, thumb and keys -> dragTo the value Qt computes
//                                 from SmallChange / LargeChange (Change)
//   FrameWidget       QGroupBox   the caption and a single border, or nothing (BorderStyle 0);
//                                 the widgets of the controls inside it are its children
//   ImageWidget       QWidget     the picture at its own size, or stretched
//
// Every user action runs inside the error boundary (ErrorBoundary.h). A widget must not outlive
// its control's form.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <memory>

namespace zt {

class TextBox;
class ComboBox;
class CheckBox;
class HScrollBar;
class Frame;
class Image;

class TextBoxWidget : public QLineEdit {
    Q_OBJECT
  public:
    explicit TextBoxWidget(std::shared_ptr<TextBox> box, QWidget* parent = nullptr);
    ~TextBoxWidget() override;
    void refresh();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::shared_ptr<TextBox> box_;
    bool refreshing_ = false;
};

class ComboBoxWidget : public QComboBox {
    Q_OBJECT
  public:
    explicit ComboBoxWidget(std::shared_ptr<ComboBox> combo, QWidget* parent = nullptr);
    ~ComboBoxWidget() override;
    void refresh();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool handleKey(QKeyEvent* event);
    void dialogKey(QKeyEvent* event);
    std::shared_ptr<ComboBox> combo_;
    bool refreshing_ = false;
};

class CheckBoxWidget : public QCheckBox {
    Q_OBJECT
  public:
    explicit CheckBoxWidget(std::shared_ptr<CheckBox> box, QWidget* parent = nullptr);
    ~CheckBoxWidget() override;
    void refresh();

  protected:
    // Qt's own toggle is replaced by the control's click.
    void nextCheckState() override;

  private:
    std::shared_ptr<CheckBox> box_;
};

class HScrollBarWidget : public QScrollBar {
    Q_OBJECT
  public:
    explicit HScrollBarWidget(std::shared_ptr<HScrollBar> bar, QWidget* parent = nullptr);
    ~HScrollBarWidget() override;
    void refresh();

  private:
    std::shared_ptr<HScrollBar> bar_;
    bool refreshing_ = false;
};

class FrameWidget : public QGroupBox {
    Q_OBJECT
  public:
    explicit FrameWidget(std::shared_ptr<Frame> frame, QWidget* parent = nullptr);
    ~FrameWidget() override;
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::shared_ptr<Frame> frame_;
};

class ImageWidget : public QWidget {
    Q_OBJECT
  public:
    explicit ImageWidget(std::shared_ptr<Image> image, QWidget* parent = nullptr);
    ~ImageWidget() override;
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::shared_ptr<Image> image_;
    QPixmap pixmap_;
};

}  // namespace zt

#pragma GCC visibility pop
