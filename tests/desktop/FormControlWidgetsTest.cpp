// The widgets of the form controls: real input reaches the controls through their simulated
// input (the same events in the same order), code changes reach the widgets, and a form with one
// of each control, the about box and a property sheet render off-screen.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "controls/ZtRowlane.h"
#include "pages/frmAbout.h"
#include "platform/container/CheckBox.h"
#include "platform/container/ComboBox.h"
#include "platform/container/CommandButton.h"
#include "platform/container/Form.h"
#include "platform/container/Frame.h"
#include "platform/container/HScrollBar.h"
#include "platform/container/Image.h"
#include "platform/container/Label.h"
#include "platform/container/PropertySheet.h"
#include "platform/container/TextBox.h"
#include "platform/desktop/FormControlWidgets.h"
#include "platform/desktop/FormView.h"
#include "platform/desktop/FormWindow.h"
#include "platform/desktop/ModalPresenter.h"
#include "platform/desktop/OffscreenRender.h"
#include "platform/desktop/PropertySheetWindow.h"
#include "tests/desktop/DesktopTestSupport.h"
#include "tests/support/EventLog.h"

using namespace zt;
using Lines = std::vector<std::string>;

namespace {

// The digits-only filter a page puts on a width field.
void digitsOnly(Form& form, const std::shared_ptr<TextBox>& box) {
    // The handler edits the key in place: putting 0 in a[0] cancels it before it reaches the text.
    // Codes below 32 pass, because Backspace (8) and Enter (13) arrive as key presses too and
    // would otherwise stop working. The comma also passes, so a list such as "12,5" can be typed,
    // while 'a' (97) is dropped.
    form.on(box, ctl::kKeyPress, [](Args& a) {
        int32_t k = toInt32(a[0]);
        if (!(k < 32 || k == ',' || (k >= '0' && k <= '9'))) a[0] = int16_t{0};
    });
}

// Two text boxes carry the same filter. One gets Qt key events through its widget, the other gets
// the control's own typeText and pressKey, and the two event logs must match line for line.
TEST(FormControlWidgets, RealTypingRunsTheSameEventsAsSimulatedTyping) {
    zt::testing::qtApp();
    Form form;
    auto real = form.add<TextBox>(u"real", {0, 0, 2000, 315});
    auto twin = form.add<TextBox>(u"twin");
    digitsOnly(form, real);
    digitsOnly(form, twin);
    test::EventLog realLog, twinLog;
    // Watched without a name, so the recorded lines carry no control prefix and the two logs can
    // be compared directly.
    realLog.watch(*real);
    twinLog.watch(*twin);
    FormWindow window(form);
    auto* edit = qobject_cast<TextBoxWidget*>(window.controlWidget(u"real"));
    // An ASSERT rather than an EXPECT: qobject_cast gives null for a widget of another class, and
    // the lines below dereference it.
    ASSERT_NE(edit, nullptr);

    // The filter swallows 'a', leaving "12,5", and Backspace then takes the 5, which gives the
    // "12," expected below.
    QTest::keyClicks(edit, "1a2,5");
    QTest::keyClick(edit, Qt::Key_Backspace);
    twin->typeText(u"1a2,5");
    twin->pressKey(ctl::kKeyBack);
    EXPECT_EQ(real->text(), u"12,");
    EXPECT_EQ(edit->text(), QString("12,"));
    EXPECT_EQ(realLog.lines, twinLog.lines);

    real->setText(u"code");  // code reaches the widget
    EXPECT_EQ(edit->text(), QString("code"));
    real->setLocked(true);
    EXPECT_TRUE(edit->isReadOnly());
}

TEST(FormControlWidgets, ClicksChoicesAndScrollsGoThroughTheControls) {
    zt::testing::qtApp();
    Form form;
    auto combo = form.add<ComboBox>(u"cmbAlign", {0, 0, 2205, 315});
    combo->setStyle(ComboBox::kDropdownList);
    for (const char16_t* t : {u"0 - влево", u"1 - вправо"}) combo->addItem(t);
    auto check = form.add<CheckBox>(u"chkIsKey", {0, 400, 1425, 225});
    auto bar = form.add<HScrollBar>(u"scrColumns", {0, 700, 855, 315});
    bar->setMax(3);
    test::EventLog log;
    log.watch(*combo, "cmbAlign");
    log.watch(*check, "chkIsKey");
    log.watch(*bar, "scrColumns");
    FormWindow window(form);
    renderWidget(window);

    auto* comboWidget = qobject_cast<ComboBoxWidget*>(window.controlWidget(u"cmbAlign"));
    // Qt sends activated for a user's choice, not for an index set by code. Emitting it by hand
    // does not move the widget's own index; the choice has to reach the control through the
    // connected slot.
    emit comboWidget->activated(1);  // a choice from the drop-down list
    EXPECT_EQ(combo->text(), u"1 - вправо");
    QTest::keyClick(comboWidget, Qt::Key_Up);
    EXPECT_EQ(comboWidget->currentIndex(), 0);

    auto* box = qobject_cast<QCheckBox*>(window.controlWidget(u"chkIsKey"));
    // A QCheckBox ignores clicks that miss its indicator and caption. The widget is about 95
    // pixels wide, so a click at its centre could land on empty space; x = 6 stays on the
    // indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));  // on the box
    EXPECT_EQ(check->value(), CheckBox::kChecked);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(check->value(), CheckBox::kUnchecked);
    // Setting the value from code counts as a click as well, which is the third chkIsKey.Click in
    // the log.
    check->setValue(CheckBox::kGrayed);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);

    auto* scroll = qobject_cast<HScrollBarWidget*>(window.controlWidget(u"scrColumns"));
    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 1);
    bar->setValue(3);
    EXPECT_EQ(scroll->value(), 3);

    // One line for each action: the choice and the Up key; the mouse click, the Space key and
    // setValue; the scroll step and setValue(3). A widget that reported a change made by code back
    // to its control would add lines here.
    EXPECT_EQ(log.lines,
              (Lines{"cmbAlign.Click", "cmbAlign.Click", "chkIsKey.Click", "chkIsKey.Click",
                     "chkIsKey.Click", "scrColumns.Change", "scrColumns.Change"}));
}

TEST(FormControlWidgets, TypingInAnEditableComboGoesToTheControlAndEnterAddsNoItem) {
    zt::testing::qtApp();
    Form form;
    auto combo = form.add<ComboBox>(u"cmbListView", {0, 0, 3000, 315});
    combo->addItem(u"ListView1");
    test::EventLog log;
    log.watch(*combo);
    FormWindow window(form);
    renderWidget(window);
    auto* widget = qobject_cast<ComboBoxWidget*>(window.controlWidget(u"cmbListView"));
    // Keys go to the inner line edit, since that is the part of an editable combo box that takes
    // the typing.
    QTest::keyClicks(widget->lineEdit(), "Lv");
    QTest::keyClick(widget->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo->text(), u"Lv");
    // By default Qt adds the typed text to the list of an editable combo box on Return, which
    // would make this 2.
    EXPECT_EQ(widget->count(), 1);
    // 'L' is 76 and 'v' is 118, each key press coming before the change it causes. Return (13) is
    // reported as a key press but changes no text, so no Change follows it.
    EXPECT_EQ(log.lines,
              (Lines{"KeyPress(76)", "Change", "KeyPress(118)", "Change", "KeyPress(13)"}));
}

TEST(FormControlWidgets, AHiddenFrameHidesTheWidgetsInsideIt) {
    zt::testing::qtApp();
    Form form;
    auto frame = form.add<Frame>(u"grColumns", {150, 150, 3000, 1500});
    auto label = form.add<Label>(u"lblIndex", {120, 330, 615, 285}, form.find(u"grColumns"));
    FormWindow window(form);
    renderWidget(window);
    QWidget* inside = window.controlWidget(u"lblIndex");
    EXPECT_EQ(inside->parentWidget(), window.controlWidget(u"grColumns"));
    // Control positions are in twips, 15 to a pixel here: 120/15 = 8, 330/15 = 22, 615/15 = 41 and
    // 285/15 = 19. The frame's own offset of 150 twips is not added, because the label's widget is
    // a child of the frame's widget.
    EXPECT_EQ(inside->geometry(), QRect(8, 22, 41, 19));  // relative to the frame
    EXPECT_TRUE(inside->isVisible());
    frame->setVisible(false);
    // Only the frame was hidden; Qt reports a widget as not visible once one of its ancestors is
    // hidden.
    EXPECT_FALSE(inside->isVisible());
    (void)label;
}

// ---- Off-screen pictures ----------------------------------------------------------------------

std::filesystem::path pictureFile(const char* name) {
    // The pictures go to the directory named by ZT_PNG_DIR, or to the current directory when the
    // variable is unset or empty.
    const char* dir = std::getenv("ZT_PNG_DIR");
    return std::filesystem::path(dir && *dir ? dir : ".") / name;
}

TEST(FormControlWidgetsRendering, OneOfEachControl) {
    zt::testing::qtApp();
    Form form(u"frmControls");
    form.setCaption(u"Элементы формы");
    form.setExtent({0, 0, 5600, 3900});
    // The site of the frame, passed as the parent of the controls below; their positions then
    // count from the frame's corner.
    ControlSite* frame = nullptr;
    {
        auto f = form.add<Frame>(u"grColumns", {120, 120, 5295, 2235});
        f->setCaption(u"Столбцы");
        frame = form.find(u"grColumns");
    }
    form.add<Label>(u"lblIndex", {120, 330, 1150, 285}, frame)->setCaption(u"Индекс:");
    auto index = form.add<TextBox>(u"txtIndex", {1320, 300, 615, 285}, frame);
    index->setText(u"2");
    index->setLocked(true);
    index->setBackColor(kColorInactiveBorder);
    auto bar = form.add<HScrollBar>(u"scrColumns", {2040, 270, 855, 315}, frame);
    bar->setMin(1);
    bar->setMax(3);
    bar->setValue(2);
    form.add<CommandButton>(u"btnInsert", {3060, 270, 1035, 315}, frame)->setCaption(u"Вставить");
    form.add<Label>(u"lblColumnCaption", {120, 660, 1200, 315}, frame)->setCaption(u"Заголовок:");
    form.add<TextBox>(u"txtColumnCaption", {1320, 630, 3885, 315}, frame)->setText(u"Население");
    auto key = form.add<CheckBox>(u"chkIsKey", {90, 1050, 1425, 225}, frame);
    key->setCaption(u"Ключ");
    key->setAlignment(1);
    key->setValue(CheckBox::kChecked);
    auto grey = form.add<CheckBox>(u"chkIsIcon", {90, 1350, 1425, 225}, frame);
    grey->setCaption(u"Значок");
    grey->setValue(CheckBox::kGrayed);
    auto align = form.add<ComboBox>(u"cmbAlign", {1770, 1050, 2205, 315}, frame);
    align->setStyle(ComboBox::kDropdownList);
    for (const char16_t* t : {u"0 - влево", u"1 - вправо", u"2 - по центру"}) align->addItem(t);
    align->setListIndex(1);
    auto names = form.add<ComboBox>(u"cmbListView", {120, 2520, 4335, 315});
    names->setSorted(true);
    names->addItem(u"ListView1");
    // This text matches no item, so the field has to show it as typed text rather than as a choice
    // from the list.
    names->setText(u"Список1");
    auto plain = form.add<Frame>(u"Frame1", {120, 3000, 3000, 465});
    plain->setBorderStyle(Frame::kBorderNone);
    form.add<Label>(u"lblDstListView", {30, 150, 2000, 240}, form.find(u"Frame1"))
        ->setCaption(u"Рамка без границы");
    auto image = form.add<Image>(u"Image1", {4600, 2520, 600, 600});
    image->setPicture(zt::testing::solidPicture(QColor(30, 120, 200), 16));
    // The picture is 16 pixels wide and its place 600/15 = 40. Without stretching, the pixel
    // tested near the bottom right corner would lie outside the picture.
    image->setStretch(true);

    FormWindow window(form);
    QImage shot = renderWidget(window);
    renderWidgetToPng(window, pictureFile("form-controls.png"));
    // The stretched picture fills its whole place.
    QRect place = window.controlWidget(u"Image1")->geometry();
    EXPECT_EQ(shot.pixelColor(place.bottomRight() - QPoint(2, 2)), QColor(30, 120, 200));
    // The read-only index field shows the inactive-border colour.
    QWidget* field = window.controlWidget(u"txtIndex");
    // The field sits inside the frame, so its point is mapped to window coordinates before the
    // picture is read. Four pixels in from the right edge at mid-height keeps clear of the border
    // and of the "2" at the left.
    QPoint inField = field->mapTo(&window, QPoint(field->width() - 4, field->height() / 2));
    // The control holds a system colour code, which must be resolved to red, green and blue before
    // it can be compared with a pixel.
    Rgb border = resolveOleColor(kColorInactiveBorder);
    EXPECT_EQ(shot.pixelColor(inField), QColor(border.r, border.g, border.b));
}

TEST(FormControlWidgetsRendering, AboutBox) {
    zt::testing::qtApp();
    std::vector<uint8_t> face = zt::testing::solidPicture(QColor(200, 60, 40), 32).bytes;
    frmAbout box(appInfo(u"ZtADOControls"), face);  // what the library's own box shows
    FormWindow window(box);
    renderWidgetToPng(window, pictureFile("about-box.png"));
    EXPECT_EQ(window.windowTitle(), QString("About ZtADOControls"));
    EXPECT_EQ(window.size(), QSize(360, 91));
}

TEST(FormControlWidgets, ShowAboutOpensAModalWindowThatEnterAndEscapeClose) {
    zt::testing::qtApp();
    // The presenter is shared by all forms, so the previous one is kept and put back at the end of
    // the test. The checks in between are EXPECTs, which do not leave the function early.
    Form::ModalPresenter previous = installDesktopModalPresenter();
    auto control = ZtRowlane::create();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        QString title, version;
        // ShowAbout blocks until the box closes, so the key press is queued beforehand; the zero
        // timer fires once the box's event loop runs. The lambda may capture locals by reference
        // because ShowAbout returns within the same pass of the loop.
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<FormWindow*>(QApplication::activeModalWidget());
            // With no such window the key is never sent, the title stays empty, and the timer
            // below ends the wait.
            if (!window) return;
            title = window->windowTitle();
            version = qobject_cast<QLabel*>(window->controlWidget(u"lblVersion"))->text();
            QTest::keyClick(window, key);
        });
        // Should the key not close the box, the test closes it itself rather than hang.
        bool forced = false;
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) forced = w->close();
        });
        safety.start(5000);
        control->ShowAbout();  // returns once the key closed the box
        EXPECT_FALSE(forced);
        EXPECT_EQ(title, QString("About ZtADOControls"));
        EXPECT_EQ(version, "Version " + QString::fromStdString(
                                            toUtf8(appInfo(u"ZtADOControls").versionText())));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    Form::setModalPresenter(previous);
}

// A page of the container's controls for the sheet's picture.
class RenderPage : public PropertyPage {
  public:
    RenderPage() : PropertyPage(u"RenderPage", u"Поля", 5925, 1500) {
        form().add<Label>(u"lblNull", {90, 120, 2700, 240})->setCaption(u"NullValue:");
        txt = form().add<TextBox>(u"txtNull", {90, 370, 2700, 330});
        // Each text change marks the page as changed, and that is what enables the sheet's Apply
        // button.
        form().on(txt, ctl::kChange, [this](Args&) { setChanged(true); });
        form().add<CheckBox>(u"chkFlag", {3000, 390, 2700, 285})->setCaption(u"Флажок");
    }
    std::shared_ptr<TextBox> txt;
};

TEST(FormControlWidgetsRendering, PropertySheetWindowOffersApplyWhileAPageIsChanged) {
    zt::testing::qtApp();
    // The sheet finds its pages by name, so the factory must be registered before open. Declared
    // first, the registration also outlives the sheet and the window.
    PropertyPageRegistration reg(u"RenderPage", [] { return std::make_shared<RenderPage>(); });
    PropertySheet sheet;
    // Naming the page twice gives two tabs, each page built by its own call of the factory.
    sheet.open({TextBox::create()}, {u"RenderPage", u"RenderPage"});
    PropertySheetWindow window(sheet);
    EXPECT_EQ(window.tabs()->count(), 2);
    EXPECT_FALSE(window.applyButton()->isEnabled());
    QTest::keyClicks(window.pageView(0)->controlWidget(u"txtNull"), "NET");
    EXPECT_TRUE(window.applyButton()->isEnabled());
    renderWidgetToPng(window, pictureFile("property-sheet.png"));
    window.tabs()->setCurrentIndex(1);
    EXPECT_EQ(sheet.currentPage(), 1u);
    // The second tab is in front, but the change was made on the first. Apply going grey
    // afterwards shows that it also deals with changed pages that are not in front.
    QTest::mouseClick(window.applyButton(), Qt::LeftButton);
    EXPECT_FALSE(window.applyButton()->isEnabled());
    QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isOpen());
}

}  // namespace
