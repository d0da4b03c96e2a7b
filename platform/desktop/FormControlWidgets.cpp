/*
 * Binds form controls to the Qt widgets that show them. The control owns the state: a widget hands
 * user input to it, and refresh() copies the control's state back, so input the control refused or
 * altered does not stay on screen. Changes made elsewhere arrive through the control's
 * onViewChanged callback, set in each widget's constructor and cleared in its destructor. Where
 * refresh() could set off signals that are connected here, refreshing_ marks the copying so that
 * it is not mistaken for user input.
 */
#include "platform/desktop/FormControlWidgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/container/CheckBox.h"
#include "platform/container/ComboBox.h"
#include "platform/container/Frame.h"
#include "platform/container/HScrollBar.h"
#include "platform/container/Image.h"
#include "platform/container/TextBox.h"
#include "platform/desktop/ErrorBoundary.h"
#include "platform/desktop/QtText.h"
#include "platform/listview/OleColor.h"

namespace zt {

namespace {

// The key code of an editing or moving key, or 0 for any other key.
int16_t editingKey(int key) {
    // Up and Down are mapped for the combo box; the text box leaves them out in its own key
    // handler.
    switch (key) {
        case Qt::Key_Backspace:
            return ctl::kKeyBack;
        case Qt::Key_Delete:
            return ctl::kKeyDelete;
        case Qt::Key_Left:
            return ctl::kKeyLeft;
        case Qt::Key_Right:
            return ctl::kKeyRight;
        case Qt::Key_Home:
            return ctl::kKeyHome;
        case Qt::Key_End:
            return ctl::kKeyEnd;
        case Qt::Key_Up:
            return ctl::kKeyUp;
        case Qt::Key_Down:
            return ctl::kKeyDown;
        case Qt::Key_PageUp:
            return ctl::kKeyPageUp;
        case Qt::Key_PageDown:
            return ctl::kKeyPageDown;
        default:
            return 0;
    }
}

int16_t shiftOf(const QKeyEvent* e) {
    int16_t s = 0;
    // Alt has no bit here; ComboBoxWidget::handleKey() turns Alt away before it calls this.
    if (e->modifiers() & Qt::ShiftModifier) s |= ctl::kShift;
    if (e->modifiers() & Qt::ControlModifier) s |= ctl::kCtrl;
    return s;
}

// A character a key types: printable text with neither Control nor Alt held.
bool typesText(const QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = e->text();
    // Backspace, Enter and Escape can carry control characters as their text. These are not
    // printable, so such keys fall through to the tests by key code.
    return !t.isEmpty() && t.at(0).isPrint();
}

bool isDialogKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
           key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

template <class C, class W>
void follow(C& control, W* widget) {
    // The callback holds a bare widget pointer, so the widget must clear it before it goes away. A
    // control has one such slot: a second widget following the same control would take the first
    // one's place.
    control.onViewChanged = [widget] { widget->refresh(); };
}

QColor colorOf(OleColor c) {
    Rgb rgb = resolveOleColor(c);
    return QColor(rgb.r, rgb.g, rgb.b);
}

}  // namespace

// ---- Text box ---------------------------------------------------------------------------------

TextBoxWidget::TextBoxWidget(std::shared_ptr<TextBox> box, QWidget* parent)
    : QLineEdit(parent), box_(std::move(box)) {
    follow(*box_, this);
    // Qt emits textEdited for the user's edits and not for setText(). Typed characters are taken
    // in keyPressEvent(), so what arrives here is editing such as paste, cut and undo. The
    // refresh() runs even when the control refused the edit or a handler failed, and puts the
    // control's text back.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (refreshing_) return;
        guard([&] { box_->editByUser(fromQString(text), static_cast<size_t>(cursorPosition())); });
        refresh();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this](int, int) {
        // setText() and setSelection() in refresh() move the cursor too; without this test a
        // half-copied caret would be written back to the control.
        if (refreshing_) return;
        if (hasSelectedText())
            box_->selectByUser(static_cast<size_t>(selectionStart()),
                               static_cast<size_t>(selectionLength()));
        else
            box_->selectByUser(static_cast<size_t>(cursorPosition()), 0);
    });
    refresh();
}

// The control is shared and may outlive the widget; a callback left in place would then call a
// destroyed object.
TextBoxWidget::~TextBoxWidget() { box_->onViewChanged = nullptr; }

void TextBoxWidget::refresh() {
    refreshing_ = true;
    const QString text = toQString(box_->text());
    // Skipped when equal, because QLineEdit::setText() moves the cursor to the end and clears the
    // undo history.
    if (this->text() != text) setText(text);
    const int start = static_cast<int>(box_->selStart());
    const int length = static_cast<int>(box_->selLength());
    if (length > 0)
        setSelection(start, length);
    else
        setCursorPosition(start);
    setEnabled(box_->enabled());
    setVisible(box_->visible());
    setReadOnly(box_->locked());
    setToolTip(toQString(box_->toolTipText()));
    QPalette p = palette();
    p.setColor(QPalette::Base, colorOf(box_->backColor()));
    setPalette(p);
    refreshing_ = false;
}

void TextBoxWidget::keyPressEvent(QKeyEvent* event) {
    if (typesText(event)) {
        // The line edit never sees the character. The control decides what to insert, and the
        // display follows through onViewChanged, since nothing is refreshed here.
        guard([&] { box_->typeText(fromQString(event->text())); });
        event->accept();
        return;
    }
    // Combinations with Control stay with QLineEdit; a caret it moves comes back through
    // cursorPositionChanged.
    if (int16_t code = editingKey(event->key()); code != 0 && code != ctl::kKeyUp &&
                                                 code != ctl::kKeyDown &&
                                                 !(event->modifiers() & Qt::ControlModifier)) {
        guard([&] { box_->pressKey(code, shiftOf(event)); });
        event->accept();
        return;
    }
    if (isDialogKey(event->key())) {
        // KeyPress hears Enter and Escape; the form's default and cancel buttons act on them.
        if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
            guard([&] {
                box_->pressKey(event->key() == Qt::Key_Escape ? ctl::kKeyEscape : ctl::kKeyReturn);
            });
        // An ignored key event goes on to the parent widget, which is how the form gets to see it.
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);  // copy, paste, undo: textEdited reports the result
}

// ---- Combo box --------------------------------------------------------------------------------

ComboBoxWidget::ComboBoxWidget(std::shared_ptr<ComboBox> combo, QWidget* parent)
    : QComboBox(parent), combo_(std::move(combo)) {
    follow(*combo_, this);
    // Qt emits activated when the user picks an item, not when refresh() sets the index. The
    // refresh() afterwards shows whatever index the control settled on.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (refreshing_) return;
        guard([&] { combo_->chooseItem(index); });
        refresh();
    });
    refresh();
}

// Ends the control's hold on this widget, as the combo may live on in other hands.
ComboBoxWidget::~ComboBoxWidget() { combo_->onViewChanged = nullptr; }

void ComboBoxWidget::refresh() {
    refreshing_ = true;
    const bool editable = !combo_->isList();
    // Turning editing on gives the combo box a new line edit, so the filter and the connection are
    // set up only at the switch. Doing it on every refresh would add another connection each time,
    // and one edit would be reported repeatedly.
    if (isEditable() != editable) {
        setEditable(editable);
        if (editable) {
            // The items are the control's: Enter must not add the text as an item, and no
            // completion may change the text behind the control's back.
            setInsertPolicy(QComboBox::NoInsert);
            setCompleter(nullptr);
            // Keys go to the line edit first; the filter lets handleKey() see them before it does.
            lineEdit()->installEventFilter(this);
            connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
                if (refreshing_) return;
                guard([&] {
                    combo_->editByUser(fromQString(text),
                                       static_cast<size_t>(lineEdit()->cursorPosition()));
                });
                refresh();
            });
        }
    }
    bool same = count() == combo_->listCount();
    // Stops at the first difference, and does not run at all when the counts differ. The items are
    // rebuilt only if something changed.
    for (int i = 0; same && i < count(); ++i) same = itemText(i) == toQString(combo_->list(i));
    if (!same) {
        clear();
        for (int32_t i = 0; i < combo_->listCount(); ++i) addItem(toQString(combo_->list(i)));
    }
    // Has to precede the text: in an editable combo box this call writes the item's text into the
    // line edit, and the control's own text must win.
    setCurrentIndex(combo_->listIndex());
    if (editable) {
        const QString text = toQString(combo_->text());
        if (lineEdit()->text() != text) lineEdit()->setText(text);
        if (combo_->selLength() > 0)
            lineEdit()->setSelection(static_cast<int>(combo_->selStart()),
                                     static_cast<int>(combo_->selLength()));
        else
            lineEdit()->setCursorPosition(static_cast<int>(combo_->selStart()));
    }
    setEnabled(combo_->enabled());
    setVisible(combo_->visible());
    refreshing_ = false;
}

// Shared by keyPressEvent() and eventFilter(). True means the key was handed to the control, even
// if a handler failed on it, and Qt must not act on it as well.
bool ComboBoxWidget::handleKey(QKeyEvent* event) {
    if (typesText(event)) {
        guard([&] { combo_->typeText(fromQString(event->text())); });
        return true;
    }
    const int16_t code = editingKey(event->key());
    // Alt is left out so that Alt+Down still reaches QComboBox. Plain Up and Down do go to the
    // control, unlike in the text box.
    if (code != 0 && !(event->modifiers() & Qt::ControlModifier) &&
        !(event->modifiers() & Qt::AltModifier)) {
        guard([&] { combo_->pressKey(code, shiftOf(event)); });
        return true;
    }
    return false;
}

// Enter and Escape: KeyPress hears them, then the form's default and cancel buttons act on them.
void ComboBoxWidget::dialogKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        guard([&] { combo_->pressKey(ctl::kKeyEscape); });
    else if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        guard([&] { combo_->pressKey(ctl::kKeyReturn); });
    event->ignore();
}

void ComboBoxWidget::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event)) {
        event->accept();
        return;
    }
    if (isDialogKey(event->key())) {
        dialogKey(event);
        return;
    }
    QComboBox::keyPressEvent(event);  // Alt+Down opens the list; a choice comes back as activated
}

// Rolling the wheel over the box does not change the choice; the ignored event passes to the
// parent.
void ComboBoxWidget::wheelEvent(QWheelEvent* event) { event->ignore(); }

bool ComboBoxWidget::eventFilter(QObject* watched, QEvent* event) {
    // isEditable() is tested first because a combo box that cannot be edited has no line edit.
    if (isEditable() && watched == lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps the key from the line edit, so the character is not inserted twice,
        // once by Qt and once by the control.
        if (handleKey(key)) return true;
        // Enter and Escape go on from the line edit to the combo box's own keyPressEvent.
        if (isDialogKey(key->key())) return false;
    }
    return QComboBox::eventFilter(watched, event);
}

// ---- Check box --------------------------------------------------------------------------------

CheckBoxWidget::CheckBoxWidget(std::shared_ptr<CheckBox> box, QWidget* parent)
    : QCheckBox(parent), box_(std::move(box)) {
    follow(*box_, this);
    refresh();
}

CheckBoxWidget::~CheckBoxWidget() { box_->onViewChanged = nullptr; }

void CheckBoxWidget::refresh() {
    setText(toQString(box_->caption()));
    // The third state is on only while the control is grayed, and is switched off again once the
    // value is checked or unchecked.
    setTristate(box_->value() == CheckBox::kGrayed);
    setCheckState(box_->value() == CheckBox::kChecked  ? Qt::Checked
                  : box_->value() == CheckBox::kGrayed ? Qt::PartiallyChecked
                                                       : Qt::Unchecked);
    // Alignment 1 puts the box to the right of its caption, done here by reversing the layout
    // direction.
    setLayoutDirection(box_->alignment() == 1 ? Qt::RightToLeft : Qt::LeftToRight);
    setEnabled(box_->enabled());
    setVisible(box_->visible());
}

// Qt calls this on a click to advance its own state. The override leaves the new value to the
// control and then shows it, so a click whose handler fails still ends with the widget matching
// the control.
void CheckBoxWidget::nextCheckState() {
    guard([&] { box_->click(); });
    refresh();
}

// ---- Scroll bar -------------------------------------------------------------------------------

HScrollBarWidget::HScrollBarWidget(std::shared_ptr<HScrollBar> bar, QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent), bar_(std::move(bar)) {
    follow(*bar_, this);
    connect(this, &QScrollBar::valueChanged, this, [this](int value) {
        // valueChanged also fires for changes made by refresh(). If the maximum drops from 100 to
        // 50 while the bar stands at 80, setRange() moves it to 50, and without this test that
        // would reach the control as a drag.
        if (refreshing_) return;
        guard([&] { bar_->dragTo(value); });
        refresh();
    });
    refresh();
}

HScrollBarWidget::~HScrollBarWidget() { bar_->onViewChanged = nullptr; }

void HScrollBarWidget::refresh() {
    refreshing_ = true;
    // A control may run from a larger min to a smaller max, which a Qt range cannot. Min 100 and
    // max 0 become the range 0 to 100 drawn reversed, with 100 at the left, so values pass both
    // ways unconverted.
    const bool inverted = bar_->min() > bar_->max();
    setInvertedAppearance(inverted);
    setInvertedControls(inverted);
    setRange(std::min(bar_->min(), bar_->max()), std::max(bar_->min(), bar_->max()));
    setSingleStep(bar_->smallChange());
    // A large change of 0 becomes a page step of 1.
    setPageStep(std::max(bar_->largeChange(), 1));
    // Follows setRange(), because Qt clamps to the range in force: 50 set while the old range
    // still ended at 10 would be stored as 10.
    setValue(bar_->value());
    setEnabled(bar_->enabled());
    setVisible(bar_->visible());
    refreshing_ = false;
}

// ---- Frame ------------------------------------------------------------------------------------

FrameWidget::FrameWidget(std::shared_ptr<Frame> frame, QWidget* parent)
    : QGroupBox(parent), frame_(std::move(frame)) {
    follow(*frame_, this);
    refresh();
}

FrameWidget::~FrameWidget() { frame_->onViewChanged = nullptr; }

void FrameWidget::refresh() {
    setTitle(frame_->borderStyle() == Frame::kBorderSingle ? toQString(frame_->caption())
                                                           : QString());
    setVisible(frame_->visible());
    // A new border style may leave the title as it was, for instance with an empty caption, so the
    // repaint is asked for explicitly.
    update();
}

void FrameWidget::paintEvent(QPaintEvent* event) {
    if (frame_->borderStyle() == Frame::kBorderNone) return;  // an area without a border
    QGroupBox::paintEvent(event);
}

// ---- Image ------------------------------------------------------------------------------------

ImageWidget::ImageWidget(std::shared_ptr<Image> image, QWidget* parent)
    : QWidget(parent), image_(std::move(image)) {
    follow(*image_, this);
    refresh();
}

ImageWidget::~ImageWidget() { image_->onViewChanged = nullptr; }

void ImageWidget::refresh() {
    const auto& bytes = image_->picture().bytes;
    // Emptied first, so a picture that was removed leaves a null pixmap and paintEvent() draws
    // nothing. Decoding happens here, once per refresh, not at each paint.
    pixmap_ = QPixmap();
    if (!bytes.empty()) pixmap_.loadFromData(bytes.data(), static_cast<uint>(bytes.size()));
    setVisible(image_->visible());
    update();
}

void ImageWidget::paintEvent(QPaintEvent*) {
    if (pixmap_.isNull()) return;
    QPainter p(this);
    // Stretching fills the widget without keeping the picture's proportions; otherwise it is drawn
    // at its own size from the top left corner, and whatever extends past the widget is cut off.
    if (image_->stretch())
        p.drawPixmap(rect(), pixmap_);
    else
        p.drawPixmap(0, 0, pixmap_);
}

}  // namespace zt
