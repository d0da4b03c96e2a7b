// Form windows: the client area and the controls placed from twips, the dialog keys going to the
// form's default and cancel buttons before a list view sees them, and modal forms.

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "DesktopTestSupport.h"
#include "platform/automation/AutomationError.h"
#include "platform/container/CommandButton.h"
#include "platform/container/Form.h"
#include "platform/container/Label.h"
#include "platform/desktop/ControlWidgets.h"
#include "platform/desktop/FormWindow.h"
#include "platform/desktop/ListViewWidget.h"
#include "platform/desktop/ModalPresenter.h"

namespace zt {
namespace {

using testing::EventLog;
using testing::qtApp;

// A dialog: a list view, an OK button (default) and a Cancel button (cancel), each counting its
// clicks.
struct Dialog {
    explicit Dialog(bool withDefaults = true) {
        qtApp();
        form.setCaption(u"Pick one");
        form.setExtent({0, 0, 4500, 3000});
        form.properties().set(u"BorderStyle", Variant(int32_t(3)));
        list = testing::sampleList(3);
        form.addControl(list, u"List1", nullptr, {0, 0, 4500, 2400});
        ok = CommandButton::create();
        form.addControl(ok, u"cmdOK", nullptr, {1500, 2520, 1335, 375});
        ok->setCaption(u"OK");
        ok->setDefault(withDefaults);
        cancel = CommandButton::create();
        form.addControl(cancel, u"cmdCancel", nullptr, {3000, 2520, 1335, 375});
        cancel->setCaption(u"Cancel");
        cancel->setCancel(withDefaults);
        okClicks = ok->events()->connect([this](const Event&) { ++okCount; });
        cancelClicks = cancel->events()->connect([this](const Event&) { ++cancelCount; });
    }
    Form form{u"frmPick"};
    std::shared_ptr<ListView> list;
    std::shared_ptr<CommandButton> ok, cancel;
    int okCount = 0, cancelCount = 0;
    EventConnection okClicks, cancelClicks;
};

TEST(FormWindow, PlacesTheClientAreaAndControlsFromTwips) {
    Dialog d;
    auto label = Label::create();
    d.form.addControl(label, u"lblHint", nullptr, {150, 2550, 1200, 300});
    label->setCaption(u"Hint");
    FormWindow window(d.form);
    EXPECT_EQ(window.windowTitle(), "Pick one");
    EXPECT_EQ(window.clientSize(), QSize(300, 200));
    EXPECT_EQ(window.minimumSize(), QSize(300, 200));  // a fixed dialog border
    EXPECT_EQ(window.maximumSize(), QSize(300, 200));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.commandButtonWidget(u"CMDOK")->geometry(), QRect(100, 168, 89, 25));
    EXPECT_EQ(window.commandButtonWidget(u"cmdOK")->text(), "OK");
    EXPECT_EQ(window.listViewWidget(u"List1")->geometry(), QRect(0, 0, 300, 160));
    EXPECT_EQ(qobject_cast<QLabel*>(window.controlWidget(u"lblHint"))->text(), "Hint");
}

// A form that asks to stay out of the task bar gets a window of the utility type; others do not.
TEST(FormWindow, ShowInTaskbarFalseMakesAUtilityWindow) {
    for (bool inTaskbar : {true, false}) {
        SCOPED_TRACE(inTaskbar);
        Dialog d;
        d.form.properties().set(u"ShowInTaskbar", Variant(inTaskbar));
        FormWindow window(d.form);
        EXPECT_EQ(window.testAttribute(Qt::WA_X11NetWmWindowTypeUtility), !inTaskbar);
        EXPECT_EQ(window.windowType(), Qt::Dialog);  // the border's own kind of window
    }
}

// The focused button shows a dotted frame in its caption's colour inside its border.
TEST(FormWindow, TheFocusedButtonShowsAFocusFrame) {
    Dialog d;
    FormWindow window(d.form);
    window.show();
    CommandButtonWidget* ok = window.commandButtonWidget(u"cmdOK");
    CommandButtonWidget* cancel = window.commandButtonWidget(u"cmdCancel");
    const QColor colour = ok->palette().color(QPalette::ButtonText);
    auto framePixels = [&](QWidget* w) {
        const QImage image = w->grab().toImage();
        int n = 0;
        for (int x = 4; x < w->width() - 4; ++x)
            if (image.pixelColor(x, 4) == colour) ++n;
        return n;
    };
    window.activateWindow();
    ok->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok->hasFocus(); }, 2000));
    EXPECT_GT(framePixels(ok), ok->width() / 4);
    EXPECT_LT(framePixels(cancel), 3);
}

TEST(FormWindow, EnterAndEscapePressTheDialogButtons) {
    Dialog d;
    FormWindow window(d.form);
    window.show();
    EventLog log(*d.list);
    ListViewWidget* list = window.listViewWidget(u"List1");
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(d.okCount, 2);
    EXPECT_EQ(d.cancelCount, 1);
    // The buttons took the keys: the list view heard none of them.
    EXPECT_TRUE(log.lines.empty());
    // A click of the button widget is the control's click.
    QTest::mouseClick(window.commandButtonWidget(u"cmdCancel"), Qt::LeftButton);
    EXPECT_EQ(d.cancelCount, 2);
    // A disabled default button takes no Enter.
    d.ok->setEnabled(false);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(d.okCount, 2);
    EXPECT_EQ(log.lines, std::vector<std::string>{"KeyDown 13 0"});
}

TEST(FormWindow, WithoutDialogButtonsTheListViewGetsEnter) {
    Dialog d(false);
    FormWindow window(d.form);
    window.show();
    EventLog log(*d.list);
    QTest::keyClick(window.listViewWidget(u"List1"), Qt::Key_Return);
    EXPECT_EQ(log.lines, std::vector<std::string>{"KeyDown 13 0"});
    EXPECT_EQ(d.okCount, 0);
}

TEST(FormWindow, ModalFormsReturnWhenTheyUnload) {
    Dialog d;
    Form::ModalPresenter previous = installDesktopModalPresenter();
    // The form's own code unloads it from the OK button's Click.
    auto unloadOnOk = d.ok->events()->connect([&](const Event&) { d.form.unload(); });
    bool sawWindow = false;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<FormWindow*>(QApplication::activeModalWidget());
        sawWindow = window && &window->form() == &d.form && d.form.isShownModally();
        if (window) QTest::keyClick(window->listViewWidget(u"List1"), Qt::Key_Return);
    });
    d.form.showModal();
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(d.okCount, 1);
    EXPECT_FALSE(d.form.isShownModally());
    EXPECT_FALSE(d.form.onUnload);  // the presenter's closer is gone again

    // Closing the window unloads the form too.
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    d.form.showModal();
    EXPECT_FALSE(d.form.isShownModally());
    Form::setModalPresenter(previous);
}

}  // namespace
}  // namespace zt
