#pragma once
#pragma GCC visibility push(default)
// Widgets for the container's simple controls. Each reads its control when it is made and again
// on refresh(); a user's action goes back to the control (a press of the button is
// CommandButton::click, which raises Click), inside the error boundary (ErrorBoundary.h).

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <memory>

namespace zt {

class CommandButton;
class Label;

class CommandButtonWidget : public QPushButton {
    Q_OBJECT
  public:
    explicit CommandButtonWidget(std::shared_ptr<CommandButton> button, QWidget* parent = nullptr);
    CommandButton& button() const { return *button_; }
    // Caption, Enabled, Visible and the default-button look from the control.
    void refresh();

  protected:
    // Enter on a focused button presses that button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    // The style's button, and while the button has the focus a dotted frame inside its border in
    // the caption's colour, so the focused button is plain to see whatever the style draws.
    void paintEvent(QPaintEvent* event) override;

  private:
    std::shared_ptr<CommandButton> button_;
};

class LabelWidget : public QLabel {
    Q_OBJECT
  public:
    explicit LabelWidget(std::shared_ptr<Label> label, QWidget* parent = nullptr);
    void refresh();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fitCaption();
    std::shared_ptr<Label> label_;
};

// Any other hosted control: its face picture stretched over the control's size, or a plain raised
// panel when it has none, so the window shows where it sits.
class ControlPanelWidget : public QWidget {
    Q_OBJECT
  public:
    explicit ControlPanelWidget(QWidget* parent = nullptr, const std::vector<uint8_t>& face = {});

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap face_;
};

}  // namespace zt

#pragma GCC visibility pop
