// The design host: the test program's form opened at design time, saved back byte for byte, the
// edits a designer makes written into exactly their lines, selection by mouse, the menu entries,
// and the program headless with a script.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/automation/Conversions.h"
#include "platform/container/Form.h"
#include "platform/container/HScrollBar.h"
#include "platform/container/PropertySheet.h"
#include "platform/container/TextBox.h"
#include "platform/desktop/FormView.h"
#include "platform/desktop/OffscreenRender.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListView.h"
#include "tools/design/DesignSession.h"
#include "tools/design/DesignWindow.h"

namespace zt::design {
namespace {

namespace fs = std::filesystem;

// Creates the QApplication on the first call and hands out the same object later. It is left
// undeleted on purpose of lifetime: widgets may use it until the process ends. Its argc and argv
// are static because Qt keeps referring to them after the constructor returns.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "design_tests";
    static char* argv[] = {name, nullptr};
    // The platform must be chosen before the QApplication is constructed. A value already in the
    // environment wins, so the tests can still be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Reads in binary mode so that comparisons see the exact bytes, line ends included. A file that
// cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits at line feeds and drops them; a carriage return would stay at the end of its line. A
// final line feed adds no empty line.
std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::istringstream in(bytes);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The test program's form and its pictures, copied into a folder of the test's own.
class DesignHost : public ::testing::Test {
  protected:
    // The process id and the test name keep parallel runs apart. A folder left under the same name
    // is cleared first, because fs::copy refuses to overwrite an existing file.
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) /
                 ("zt-design-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(fs::path(ZT_HARNESS_DIR) / "frmTest.frm", folder / "frmTest.frm");
        // Without the recursive option this copies the files directly inside the folder but no
        // subfolders.
        fs::copy(fs::path(ZT_HARNESS_DIR) / "pictures", folder / "pictures");
        original = readFile(folder / "frmTest.frm");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Sessions opened by one test share the fixture's two streams, so text accumulates across them
    // and err can explain a failed apply.
    std::unique_ptr<DesignSession> open(const fs::path& file) {
        script::HostOptions host;
        host.controlLibrary = ZT_CONTROLS_LIBRARY;
        return std::make_unique<DesignSession>(file, out, err, host);
    }

    fs::path folder;
    std::string original;
    std::ostringstream out, err;
};

// Checks that loading and saving lose nothing: the saved copy is compared with the bytes read in
// SetUp, not with a parsed form.
TEST_F(DesignHost, TheTestProgramsFormSavesBackByteForByteAtDesignTime) {
    auto session = open(folder / "frmTest.frm");
    EXPECT_EQ(session->form().userMode(), UserMode::Design);
    EXPECT_EQ(session->form().controlCount(), 4u);
    session->saveAs(folder / "copy.frm");
    EXPECT_EQ(readFile(folder / "copy.frm"), original);
    session->save();  // the copy is the session's file now, and stays the same
    EXPECT_EQ(readFile(folder / "copy.frm"), original);
    // Saving under another name must leave the file that was opened untouched, also after the
    // second save.
    EXPECT_EQ(readFile(folder / "frmTest.frm"), original);
}

// Replaces a text box's text as a user does: select all, then type.
void retype(TextBox& box, TextView text) {
    box.selectByUser(0, box.text().size());
    box.typeText(text);
}

// Finds the control by name on the page and returns the object behind its site as a T, so a test
// can drive it with the calls that imitate a user. The name is printed when the lookup fails.
template <class T>
T& pageControl(PropertyPage& page, TextView name) {
    ControlSite* site = page.control(name);
    EXPECT_NE(site, nullptr) << toUtf8(name);
    return *site->objectAs<T>();
}

// Two edits on different pages are confirmed by one OK, then the saved file is compared line by
// line with the original. Exactly two lines may differ, which catches both a lost edit and any
// reformatting elsewhere.
TEST_F(DesignHost, EditsThroughThePropertySheetChangeExactlyTheirLinesAndReadBack) {
    auto session = open(folder / "frmTest.frm");
    session->select(u"ZtRowlane1");
    PropertySheet& sheet = session->openPropertySheet();
    ASSERT_EQ(sheet.pageCount(), 2u);
    PropertyPage& columns = sheet.page(0);
    PropertyPage& fields = sheet.page(1);
    EXPECT_EQ(columns.name(), u"PageListView");
    EXPECT_EQ(fields.name(), u"SelectListView");
    // The second column's caption on the column editor page, the null text on the other.
    ASSERT_TRUE(pageControl<HScrollBar>(columns, u"scrColumns").clickArrow(+1));
    retype(pageControl<TextBox>(columns, u"txtColumnCaption"), u"Жители");
    sheet.selectPage(1);
    retype(pageControl<TextBox>(fields, u"txtNullValue"), u"-");
    sheet.ok();
    EXPECT_FALSE(sheet.isOpen());
    session->saveAs(folder / "edited.frm");

    std::vector<std::string> before = lines(original),
                             after = lines(readFile(folder / "edited.frm"));
    // Lines are compared by index below, so an added or removed line has to stop the test here.
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::string> changed;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) changed.push_back(after[i]);
    // Windows-1251: "Жители" is C6 E8 F2 E5 EB E8.
    EXPECT_EQ(changed, (std::vector<std::string>{"         Text = \"\xC6\xE8\xF2\xE5\xEB\xE8\"",
                                                 "      nullvalue = \"-\""}));

    // A fresh session proves that the written bytes decode again: the script gives the caption in
    // UTF-8, while the file holds it in Windows-1251.
    auto again = open(folder / "edited.frm");
    EXPECT_EQ(again->apply("expect ZtRowlane1.NullValue = \"-\"\n"
                           "expect ListView1.ColumnHeaders(2).Text = \"Жители\"\n"),
              0)
        << err.str();
}

TEST_F(DesignHost, AClickSelectsTheTopmostControlUnderIt) {
    auto session = open(folder / "frmTest.frm");
    struct Row {
        const char* name;
        int32_t x, y;
        const char16_t* selected;  // null: nothing
    };
    // Points are in twips on the form. For example, 300,4400 lies inside the control's face, which
    // spans 120 to 620 across and 4215 to 4715 down.
    const Row rows[] = {{"the list view", 3000, 2000, u"ListView1"},
                        {"the control's face", 300, 4400, u"ZtRowlane1"},
                        {"the button", 5000, 4400, u"Command1"},
                        {"the bare form", 3000, 4500, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ControlSite* site = session->clickAt(row.x, row.y);
        if (row.selected) {
            ASSERT_NE(site, nullptr);
            EXPECT_EQ(site->name(), row.selected);
        } else {
            EXPECT_EQ(site, nullptr);
        }
        // The session's selection has to agree with the returned site, so a click on the bare form
        // also clears the selection.
        EXPECT_EQ(session->selected(), site);
    }
    // The last row left nothing selected, and the refused name must keep it that way.
    EXPECT_THROW(session->select(u"NoSuchControl"), AutomationError);
    EXPECT_EQ(session->selected(), nullptr);
}

TEST_F(DesignHost, TheWindowSelectsByMouseOpensTheSheetOnADoubleClickAndSavesOnCtrlS) {
    qtApp();
    auto session = open(folder / "frmTest.frm");
    DesignWindow window(*session);
    int opened = 0;
    // The window calls this hook on a double click. Here it counts the calls and checks that the
    // control is already selected when it runs.
    window.propertySheetOpener = [&](DesignWindow& w) {
        ++opened;
        EXPECT_EQ(w.session().selected()->name(), u"ZtRowlane1");
    };
    window.show();
    // The window has to be on the (possibly off-screen) display before simulated mouse events are
    // sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget& sheet = window.selectionSheet();
    // The control's face: 120,4215 twips, 500 x 500, so pixels 8..41 across, 281..314 down.
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(20, 290));
    ASSERT_NE(session->selected(), nullptr);
    EXPECT_EQ(session->selected()->name(), u"ZtRowlane1");
    QTest::mouseDClick(&sheet, Qt::LeftButton, {}, QPoint(20, 290));
    // The count is 1 after a single and a double click, so the single click did not open the
    // sheet.
    EXPECT_EQ(opened, 1);
    // No control takes the keyboard at design time.
    for (QWidget* w : window.formView().findChildren<QWidget*>()) {
        // The selection sheet receives the mouse for the whole form and is left out of the check;
        // the other child widgets must refuse focus.
        if (w != &sheet) {
            EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->metaObject()->className();
        }
    }
    // A click on the list view selects the list view.
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(session->selected()->name(), u"ListView1");

    // The script changes the form in memory; the text reaches the file through Ctrl+S, which
    // writes to the file the session was opened from.
    session->apply("ZtRowlane1.NullValue = \"-\"\n");
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(readFile(folder / "frmTest.frm").find("nullvalue = \"-\""), std::string::npos);
    QStringList menus;
    for (QAction* a : window.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Control"}));
}

// The program's exit code; what it wrote to standard error goes to `errors` when given.
int runProgram(const std::string& arguments, const fs::path& errors = "/dev/null") {
    // The command passes through the shell, which handles the redirections. Nothing is quoted, so
    // the paths and arguments must contain no spaces or shell characters.
    std::string command =
        std::string(ZT_DESIGN_PROGRAM) + " " + arguments + " >/dev/null 2>" + errors.string();
    int status = std::system(command.c_str());
    // A program ended by a signal has no exit code and gives -1, which no normal exit can produce.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DesignHost, TheProgramAppliesAScriptWithNoWindowAndAnswersByExitCode) {
    // The null text typed into the field behaviour page of the control's property sheet.
    std::ofstream(folder / "edit.zts") << "expect frmTest.UserMode = \"Design\"\n"
                                          "set sheet = PropertySheet(ZtRowlane1)\n"
                                          "sheet.SelectPage \"SelectListView\"\n"
                                          "sheet(1).txtNullValue.SelStart = 0\n"
                                          "sheet(1).txtNullValue.SelLength = 99\n"
                                          "type sheet(1).txtNullValue \"?\"\n"
                                          "sheet.OK\n"
                                          "frmTest.Save\n";
    // This script holds just a failing expect and no save, so the form must keep its original
    // bytes after the run.
    std::ofstream(folder / "fails.zts") << "expect ZtRowlane1.NullValue = \"nothing\"\n";
    const std::string form = (folder / "frmTest.frm").string();
    EXPECT_EQ(runProgram(form + " --apply " + (folder / "fails.zts").string()), 1);
    EXPECT_EQ(readFile(folder / "frmTest.frm"), original);
    EXPECT_EQ(runProgram(form + " --apply " + (folder / "edit.zts").string()), 0);
    // The script selects up to 99 characters from the start before typing, so that the question
    // mark replaces the old text instead of joining it.
    EXPECT_NE(readFile(folder / "frmTest.frm").find("nullvalue = \"?\""), std::string::npos);
    // A missing form file is an error met while running, code 2; a command line that is wrong in
    // itself gives 64, as below.
    EXPECT_EQ(
        runProgram((folder / "absent.frm").string() + " --apply " + (folder / "edit.zts").string()),
        2);
    EXPECT_EQ(runProgram("--no-such-option"), 64);
    // Sheet tabs count from 1, so 0 is refused as a bad command line.
    EXPECT_EQ(runProgram(form + " --sheet 0"), 64);

    // Off-screen pictures of the design window and of the property sheet on its second tab,
    // with nothing on standard error.
    const fs::path errors = folder / "errors.txt";
    EXPECT_EQ(
        runProgram(form + " --select ZtRowlane1 --png " + (folder / "design.png").string(), errors),
        0);
    EXPECT_EQ(readFile(errors), "");
    EXPECT_EQ(
        runProgram(form + " --select ZtRowlane1 --sheet 2 --png " + (folder / "sheet.png").string(),
                   errors),
        0);
    EXPECT_EQ(readFile(errors), "");
    QImage design((folder / "design.png").c_str()), sheet((folder / "sheet.png").c_str());
    // At 15 twips to the pixel, 6270 twips make 418 pixels. A picture that failed to load would
    // have width 0 and fail here too.
    EXPECT_GE(design.width(), 418);  // the form is 6270 twips wide
    EXPECT_FALSE(sheet.isNull());
    EXPECT_EQ(runProgram(form + " --sheet 1 --png " + (folder / "none.png").string()), 64)
        << "a sheet needs a selected control";
    // Whether tab 3 exists is known once the control's sheet is built, so this gives 2 and not 64.
    EXPECT_EQ(
        runProgram(form + " --select ZtRowlane1 --sheet 3 --png " + (folder / "none.png").string()),
        2)
        << "the control's sheet has two tabs";
    // Neither refused run may leave a picture behind.
    EXPECT_FALSE(fs::exists(folder / "none.png"));
}

}  // namespace
}  // namespace zt::design
