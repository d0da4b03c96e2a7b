// The test program: its form loads with the control created from the library by programmatic
// identifier, shows the four sample records in order with their pictures and tool tips, and Enter
// presses Exit. The program itself renders and prints the same list off-screen.

#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "harness/ControlLibrary.h"
#include "harness/ListPrint.h"
#include "harness/frmTest.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/Form.h"
#include "platform/desktop/ControlWidgets.h"
#include "platform/desktop/FormWindow.h"
#include "platform/desktop/ListViewModel.h"
#include "platform/desktop/ListViewWidget.h"
#include "platform/desktop/OffscreenRender.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/Recordset.h"
#include "tests/desktop/DesktopTestSupport.h"

namespace zt {
namespace {

const std::filesystem::path kBin = ZT_TRIALBED_DIR;

const char kPrintedList[] =
    "columns: \"Страна\" | \"Население\"\n"
    "row 1: [_1] \"Canada\" | [_5] \"1234\" | tip \"Canada\"\n"
    "row 2: [_2] \"Germany\" | [_6] \"4567\" | tip \"Germany\"\n"
    "row 3: [_3] \"France\" | [_7] \"7890\" | tip \"France\"\n"
    "row 4: [_4] \"Japan\" | [_8] \"1234\" | tip \"Japan\"\n";

// Every test runs against a registry of its own, so nothing depends on what earlier runs left.
class Trialbed : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::qtApp();
        ASSERT_TRUE(dir.isValid());
        registry = dir.filePath("classes.reg").toStdString();
        setClassRegistryPath(registry);
    }
    void TearDown() override { setClassRegistryPath(""); }

    QTemporaryDir dir;
    std::string registry;
};

TEST_F(Trialbed, RegistersTheLibraryBesideItOnlyWhenNeeded) {
    RegistrationResult first = ensureControlRegistered(kBin);
    EXPECT_TRUE(first.registered);
    EXPECT_FALSE(first.temporary);
    EXPECT_EQ(first.registry, registry);
    EXPECT_TRUE(std::filesystem::equivalent(first.library, kBin / kControlLibraryFile));
    EXPECT_EQ(first.replaced, "");
    RegistrationResult again = ensureControlRegistered(kBin);
    EXPECT_FALSE(again.registered);
    EXPECT_EQ(again.library, first.library);
    // A registration whose library is gone is made again, silently.
    const std::string clsid = findRegisteredClass(kControlProgId)->clsid;
    registerClass({kControlProgId, clsid, "/nowhere/lib.so"});
    RegistrationResult gone = ensureControlRegistered(kBin);
    EXPECT_TRUE(gone.registered);
    EXPECT_EQ(replacementNotice(gone), "");
}

// Two clones on one machine share the per-user registry: each program uses its own library.
TEST_F(Trialbed, ReplacesAnotherClonesLibraryAndSaysSo) {
    const std::string other = dir.filePath("libZtADOControls.so").toStdString();
    std::filesystem::copy_file(kBin / kControlLibraryFile, other);
    registerClass({kControlProgId, "{5B2E7C1A-94D3-4F6B-A8E2-3C7D1F0B9A64}", other});
    RegistrationResult r = ensureControlRegistered(kBin);
    EXPECT_TRUE(r.registered);
    EXPECT_EQ(r.replaced, other);
    EXPECT_TRUE(std::filesystem::equivalent(findRegisteredClass(kControlProgId)->library,
                                            kBin / kControlLibraryFile));
    EXPECT_EQ(replacementNotice(r), "Trialbed: the class registry named " + other +
                                        " for ZtADOControls.ZtRowlane; registered " + r.library +
                                        " beside this program");

    // Without a library beside the program, the registered one is used as it is.
    registerClass({kControlProgId, "{5B2E7C1A-94D3-4F6B-A8E2-3C7D1F0B9A64}", other});
    RegistrationResult kept = ensureControlRegistered(dir.filePath("empty").toStdString());
    EXPECT_FALSE(kept.registered);
    EXPECT_EQ(kept.library, other);
}

TEST_F(Trialbed, FallsBackToATemporaryRegistry) {
    setClassRegistryPath("/etc/passwd/classes.reg");  // a folder that cannot exist
    RegistrationResult r = ensureControlRegistered(kBin);
    EXPECT_TRUE(r.registered);
    EXPECT_TRUE(r.temporary);
    EXPECT_NE(r.registry, "/etc/passwd/classes.reg");
    EXPECT_TRUE(findRegisteredClass(kControlProgId).has_value());
    std::filesystem::remove_all(std::filesystem::path(r.registry).parent_path());
}

TEST_F(Trialbed, WithoutTheLibraryTheControlCannotBeCreated) {
    try {
        ensureControlRegistered(dir.path().toStdString());
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kCannotCreateObject);
    }
}

TEST_F(Trialbed, FormShowsTheFourRecordsWithPicturesAndToolTips) {
    ensureControlRegistered(kBin);
    frmTest f(kBin / "frmTest.frm");
    FormWindow& window = f.window();
    f.Form_Load();
    ASSERT_TRUE(f.m_rs);

    EXPECT_EQ(window.windowTitle(), "Test Rowlane");
    EXPECT_EQ(window.clientSize(), QSize(418, 314));
    EXPECT_EQ(printList(f.ListView1()), kPrintedList);

    // Hovering a row shows its country as tool tip, on every column.
    ListViewWidget* list = window.listViewWidget(u"ListView1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), QRect(0, 0, 417, 281));
    const char* countries[] = {"Canada", "Germany", "France", "Japan"};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(countries[r]);
        EXPECT_EQ(list->model()->index(r, 0).data(Qt::ToolTipRole).toString(), countries[r]);
        EXPECT_EQ(list->model()->index(r, 1).data(Qt::ToolTipRole).toString(), countries[r]);
    }
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "Страна");
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Население");
}

TEST_F(Trialbed, RowsStartWithTheirPictures) {
    ensureControlRegistered(kBin);
    frmTest f(kBin / "frmTest.frm");
    FormWindow& window = f.window();
    f.Form_Load();
    QImage image = renderWidget(window);
    ListViewWidget* list = window.listViewWidget(u"ListView1");
    // A colour only the row's flag (column 1) and its numbered disc (column 2) hold.
    struct Row {
        const char* name;
        QColor flag, disc;
    };
    const Row rows[] = {
        {"Canada", QColor(214, 40, 40), QColor(30, 120, 200)},
        {"Germany", QColor(255, 204, 0), QColor(40, 160, 70)},
        {"France", QColor(0, 70, 170), QColor(220, 120, 20)},
        {"Japan", QColor(214, 40, 40), QColor(150, 60, 170)},
    };
    auto holds = [&](QRect r, QColor c) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixelColor(x, y) == c) return true;
        return false;
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(rows[r].name);
        QPoint origin = list->viewport()->mapTo(&window, QPoint(0, 0));
        QRect first = list->visualRect(list->model()->index(r, 0)).translated(origin);
        QRect second = list->visualRect(list->model()->index(r, 1)).translated(origin);
        EXPECT_TRUE(holds(QRect(first.left(), first.top(), 22, first.height()), rows[r].flag));
        EXPECT_TRUE(holds(QRect(second.left(), second.top(), 22, second.height()), rows[r].disc));
    }
}

TEST_F(Trialbed, EnterPressesExit) {
    ensureControlRegistered(kBin);
    frmTest f(kBin / "frmTest.frm");
    int exits = 0;
    f.onExit = [&] { ++exits; };
    FormWindow& window = f.window();
    f.Form_Load();
    window.show();
    // From the list view (which has the focus at start) and from the window itself.
    QTest::keyClick(window.listViewWidget(u"ListView1"), Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(exits, 2);
    QTest::mouseClick(window.commandButtonWidget(u"Command1"), Qt::LeftButton);
    EXPECT_EQ(exits, 3);
}

TEST_F(Trialbed, ProgramRendersAndPrintsWithoutADisplay) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.remove("XDG_RUNTIME_DIR");
    env.insert("ZT_CLASS_REGISTRY", QString::fromStdString(registry));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.start(QString::fromStdString((kBin / "Trialbed").string()), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors;
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), kPrintedList);
    // No session folder: Qt has nothing to warn about, and the registration is silent.
    EXPECT_EQ(errors, "");
    QImage png(dir.filePath("trialbed.png"));
    EXPECT_EQ(png.size(), QSize(418, 314));

    // --png names the file; a bad argument is refused.
    program.start(QString::fromStdString((kBin / "Trialbed").string()),
                  {"--png", dir.filePath("other.png")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QImage(dir.filePath("other.png")).isNull());
    program.start(QString::fromStdString((kBin / "Trialbed").string()), {"--bogus"});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 64);
}

}  // namespace
}  // namespace zt
