/*
 * Turns a form's stored settings into a top-level Qt window and routes its keys and its closing
 * back to the form. The constructor derives the window flags first, then creates the FormView that
 * holds the control widgets, and only then sizes the window, because the size comes from the view.
 * Enter and Escape reach the form through dialogKey, whether they arrive at the window or are
 * handed on by a list view.
 */
#include "platform/desktop/FormWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "platform/container/CommandButton.h"
#include "platform/container/Form.h"
#include "platform/container/HostedControl.h"
#include "platform/container/Label.h"
#include "platform/desktop/ControlWidgets.h"
#include "platform/desktop/ErrorBoundary.h"
#include "platform/desktop/FormView.h"
#include "platform/desktop/ListViewWidget.h"
#include "platform/desktop/QtText.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListView.h"

namespace zt {

namespace {

constexpr int32_t kBorderNone = 0;
constexpr int32_t kBorderFixedSingle = 1;
constexpr int32_t kBorderSizable = 2;
constexpr int32_t kBorderFixedDialog = 3;
constexpr int32_t kBorderFixedToolWindow = 4;
constexpr int32_t kBorderSizableToolWindow = 5;

// A stored form setting, or its default when it is absent or of no usable kind.
int32_t formInt(const Form& form, TextView key, int32_t fallback) {
    int32_t value = fallback;
    // value already holds the fallback, so it stays valid if the read ends in an error before
    // assigning.
    guard([&] { value = form.properties().readInt32(key, fallback); });
    return value;
}

bool formBool(const Form& form, TextView key, bool fallback) {
    bool value = fallback;
    guard([&] { value = form.properties().readBool(key, fallback); });
    return value;
}

}  // namespace

FormWindow::FormWindow(Form& form, QWidget* parent) : QDialog(parent), form_(form) {
    setWindowTitle(toQString(form.caption()));
    setSizeGripEnabled(false);

    int32_t border = formInt(form, u"BorderStyle", kBorderSizable);
    // An unknown style, 9 for example, is treated as sizable.
    if (border < kBorderNone || border > kBorderSizableToolWindow) border = kBorderSizable;
    const bool dialog = border == kBorderFixedDialog;
    const bool fixed = border == kBorderFixedSingle || dialog || border == kBorderFixedToolWindow ||
                       border == kBorderNone;
    const bool tool = border == kBorderFixedToolWindow || border == kBorderSizableToolWindow;
    // The style only supplies defaults, which a stored setting overrides: sizable has both
    // buttons, fixed single has minimize only, and the dialog and tool styles have neither.
    const bool minButton = formBool(form, u"MinButton", !dialog && !tool);
    const bool maxButton = formBool(form, u"MaxButton", !dialog && !tool && !fixed);
    const bool controlBox = formBool(form, u"ControlBox", true);

    Qt::WindowFlags flags = tool ? Qt::Tool : (dialog ? Qt::Dialog : Qt::Window);
    if (border == kBorderNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        // CustomizeWindowHint switches off Qt's default decorations, so the title bar gets just
        // the hints added here.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        // Without a control box the minimize and maximize settings have no effect, and there is no
        // close button either.
        if (controlBox) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (minButton) flags |= Qt::WindowMinimizeButtonHint;
            if (maxButton) flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    // Replaces the flags QDialog set for itself. Qt hides a visible window on this call, so it
    // belongs before the first show.
    setWindowFlags(flags);
    // ShowInTaskbar = False: the window is typed a utility window, which task bars leave out
    // (Qt has no switch of its own for it; Qt::Tool would also change how the window behaves).
    // Window managers other than X11's ignore the type.
    if (!formBool(form, u"ShowInTaskbar", true)) setAttribute(Qt::WA_X11NetWmWindowTypeUtility);

    view_ = new FormView(form, this, [this](int16_t key) { return dialogKey(key); });

    // Needs view_, as clientSize asks the view.
    QSize client = clientSize();
    view_->setGeometry(0, 0, client.width(), client.height());
    if (fixed)
        setFixedSize(client);
    else
        resize(client);
    const Extent& e = form.extent();
    // With left and top both 0 the position is left to Qt and the window manager; 1500 and 750
    // twips move the window to 100, 50.
    if (e.left != 0 || e.top != 0) move(twipsToPixels(e.left), twipsToPixels(e.top));
}

FormWindow::~FormWindow() = default;

QSize FormWindow::clientSize() const { return view_->formSize(); }

QWidget* FormWindow::controlWidget(TextView name) const { return view_->controlWidget(name); }

ListViewWidget* FormWindow::listViewWidget(TextView name) const {
    return view_->listViewWidget(name);
}

CommandButtonWidget* FormWindow::commandButtonWidget(TextView name) const {
    return view_->commandButtonWidget(name);
}

void FormWindow::refreshControls() { view_->refreshControls(); }

void FormWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // view_ is null until the constructor has made it. Later the view fills the client area, while
    // the controls keep their positions.
    if (view_) view_->setGeometry(rect());
}

// Passes back the form's own answer; other keys give false, so a caller can tell that nothing
// handled them.
bool FormWindow::dialogKey(int16_t keyCode) {
    if (keyCode == 13) return form_.pressEnter();
    if (keyCode == 27) return form_.pressEscape();
    return false;
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    // Enter on the numeric keypad carries KeypadModifier and has to count as plain Enter.
    // Shift+Enter and the like go to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        int16_t code = key == Qt::Key_Return || key == Qt::Key_Enter ? 13
                       : key == Qt::Key_Escape                       ? 27
                                                                     : 0;
        if (code != 0) {
            // Accepted whatever the form answers, so the key does not travel on to a parent
            // widget.
            event->accept();
            guard([&] { dialogKey(code); });
            return;
        }
    }
    // Not QDialog's own handling: its Escape would close the window behind the form's back.
    QWidget::keyPressEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The form unloads before QDialog handles the event, and inside the error boundary, so that an
    // error there does not keep the base class from running.
    if (form_.isShownModally()) guard([&] { form_.unload(); });
    QDialog::closeEvent(event);
}

}  // namespace zt
