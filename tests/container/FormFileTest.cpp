/*
 * Tests forms stored as text. readForm turns bytes into a Form with its controls, writeForm turns
 * a Form back into bytes, and loadForm and saveForm do the same through a file on disk. The
 * fixture gives a test its own folder with eight small pictures and registers a recording control
 * whose calls land in a log the test can read. The tests then compare the built objects, the order
 * of the logged calls, the number and line of an error, or the exact bytes written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/CommandButton.h"
#include "platform/container/ControlFactory.h"
#include "platform/container/FormFile.h"
#include "platform/container/Label.h"
#include "platform/container/PictureFile.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewErrors.h"
#include "tests/container/RecordingControl.h"
#include "tests/support/TinyPng.h"

using namespace zt;
using zt::test::CallLog;
using zt::test::RecordingControl;
namespace fs = std::filesystem;

namespace {

using zt::test::tinyPng;

// "Страна" and "Население" in Windows-1251.
const std::string kCountry = "\xD1\xF2\xF0\xE0\xED\xE0";
const std::string kPopulation = "\xCD\xE0\xF1\xE5\xEB\xE5\xED\xE8\xE5";

// The test program's form, in Windows-1251, with a recording control in place of the list
// control (stored properties in lower-case keys) and pictures beside it.
std::string harnessForm() {
    // The order of the Begin blocks fixes the indexes the tests use: Command1 is 0, ImageList1 is
    // 1, ListView1 is 2 and ZtRowlane1 is 3. Moving or inserting a block shifts form->control(n)
    // in the tests that read this text.
    std::string f =
        "FormFile 1 CodePage=1251\r\n"
        "Begin Form frmTest\r\n"
        "   Caption = \"Test Rowlane\"\r\n"
        "   ClientWidth = 6270\r\n"
        "   ClientHeight = 4710\r\n"
        "   BorderStyle = 3\r\n"
        "   Begin CommandButton Command1\r\n"
        "      Caption = \"Exit\"\r\n"
        "      Default = True\r\n"
        "      Left = 4920\r\n"
        "      Top = 4320\r\n"
        "      Width = 1335\r\n"
        "      Height = 375\r\n"
        "   End\r\n"
        "   Begin ImageList ImageList1\r\n"
        "      ImageWidth = 16\r\n"
        "      ImageHeight = 16\r\n";
    // For i = 3 this adds a ListImage with key "_3" and picture pictures/3.png. SetUp writes files
    // 1 to 8, so raising the count here without raising it there would name a picture that cannot
    // be found.
    for (int i = 1; i <= 8; ++i) {
        f += "      Begin ListImage " + std::to_string(i) + "\r\n";
        f += "         Key = \"_" + std::to_string(i) + "\"\r\n";
        f += "         Picture = File(\"pictures/" + std::to_string(i) + ".png\")\r\n";
        f += "      End\r\n";
    }
    // SmallIcons names its image list as text, so the reader has to turn "ImageList1" into the
    // object built from the block above. In the last block the title doubles its inner quotes:
    // "Say ""hi""" stands for Say "hi".
    f += "   End\r\n"
         "   ' the list the control fills\r\n"
         "   Begin ListView ListView1\r\n"
         "      Width = 6255\r\n"
         "      Height = 4215\r\n"
         "      View = 3\r\n"
         "      SmallIcons = \"ImageList1\"\r\n"
         "      Begin ColumnHeader 1\r\n"
         "         Text = \"" +
         kCountry +
         "\"\r\n"
         "         Key = \"fIcon+fData\"\r\n"
         "         Tag = \"icon\"\r\n"
         "         Width = 2440\r\n"
         "      End\r\n"
         "      Begin ColumnHeader 2\r\n"
         "         Text = \"" +
         kPopulation +
         "\"\r\n"
         "         Key = \"fPIcon+fPeople\"\r\n"
         "         Tag = \"icon\"\r\n"
         "         Width = 2400\r\n"
         "         Alignment = 1\r\n"
         "      End\r\n"
         "   End\r\n"
         "   Begin Test.Recording ZtRowlane1\r\n"
         "      Left = 5400\r\n"
         "      keyfieldname = \"\"\r\n"
         "      tooltipfieldname = \"fToolTip\"\r\n"
         "      dstlistview = \"ListView1\"\r\n"
         "      iconfieldname = \"fIcon\"\r\n"
         "      nullvalue = \"NET\"\r\n"
         "      title = \"Say \"\"hi\"\"\"\r\n"
         "   End\r\n"
         "End\r\n";
    return f;
}

// Surrounds a test with a private folder and a registered Test.Recording class. The registry
// outlives the fixture, so what SetUp adds there has to be taken out again in TearDown.
class FormFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side in separate processes
        // from sharing a folder and deleting each other's files.
        folder = fs::path(::testing::TempDir()) /
                 ("zt-forms-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was stopped before TearDown may have left a folder of the same name, so the
        // test starts by emptying it.
        fs::remove_all(folder);
        fs::create_directories(folder / "pictures");
        for (int i = 1; i <= 8; ++i)
            write("pictures/" + std::to_string(i) + ".png", tinyPng(16, 16));
        // The factory captures its own copy of the shared pointer, so each control it makes logs
        // into the same CallLog that the test inspects. Tests must therefore clear that log, not
        // replace it, or new controls would go on writing to the old one.
        registerControlClass(u"Test.Recording",
                             [log = log] { return std::make_shared<RecordingControl>(log); });
    }
    void TearDown() override {
        // A null factory removes the class. Otherwise the registered lambda would stay behind and
        // keep this test's log alive.
        registerControlClass(u"Test.Recording", nullptr);
        fs::remove_all(folder);
    }
    // Writes bytes under a name relative to the test folder; a subfolder in the name must exist
    // already. Binary mode keeps "\r\n" and Windows-1251 bytes as given, and the temporary stream
    // closes at the end of the statement, so the file is complete before anything reads it.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    // Reads a form from memory, with the test folder as the place where File("...") pictures are
    // looked up. The source name reaches error messages, which start with "frmTest.frm line N: ".
    std::unique_ptr<Form> read(const std::string& bytes, UserMode mode = UserMode::Run) {
        FormReadOptions options;
        options.mode = mode;
        options.folder = folder;
        options.sourceName = u"frmTest.frm";
        return readForm(bytes, options);
    }

    fs::path folder;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
};

// Follows one file through the whole reader: code page, form properties, nested blocks, pictures,
// links between controls and the stored bag of a hosted control.
TEST_F(FormFiles, AWindows1251FormReadsBackAsUnicode) {
    auto form = read(harnessForm());
    EXPECT_EQ(form->name(), u"frmTest");
    EXPECT_EQ(form->caption(), u"Test Rowlane");
    EXPECT_EQ(form->extent(), (Extent{0, 0, 6270, 4710}));
    // The file spells this key BorderStyle; the lower-case lookup shows that the form's own bag
    // ignores case too.
    EXPECT_EQ(form->properties().read(u"borderstyle"), Variant(3));
    ASSERT_EQ(form->controlCount(), 4u);

    auto list = form->control(2).objectAs<ListView>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->name(), u"ListView1");
    EXPECT_EQ(form->control(2).typeName(), u"ListView");
    EXPECT_EQ(list->view(), kViewReport);
    auto headers = list->columnHeaders();
    ASSERT_EQ(headers->count(), 2);
    EXPECT_EQ(headers->item(1)->text(), u"Страна");
    EXPECT_EQ(headers->item(2)->text(), u"Население");
    EXPECT_EQ(headers->item(1)->key(), u"fIcon+fData");
    EXPECT_EQ(headers->item(2)->tag(), Variant(Text(u"icon")));
    EXPECT_EQ(headers->item(1)->width(), 2440.0);
    EXPECT_EQ(headers->item(2)->alignment(), kAlignRight);

    auto images = form->control(1).objectAs<ImageList>();
    ASSERT_TRUE(images);
    // Compares object identity: the list view must hold the very image list that is control 1, not
    // a copy with the same pictures.
    EXPECT_EQ(list->smallIcons(), images);
    ASSERT_EQ(images->count(), 8);
    for (int32_t i = 1; i <= 8; ++i) {
        EXPECT_EQ(images->keyAt(i), u"_" + decimalText(i));
        EXPECT_EQ(images->picture(i).width, 16);
    }

    auto exit = form->control(0).objectAs<CommandButton>();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->caption(), u"Exit");
    EXPECT_TRUE(exit->isDefault());
    EXPECT_EQ(form->control(0).extent(), (Extent{4920, 4320, 1335, 375}));

    const ControlSite& hosted = form->control(3);
    auto control = hosted.objectAs<RecordingControl>();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->title, u"Say \"hi\"");
    // The bag holds what the file holds, matched without regard to case; extender keys are the
    // site's.
    EXPECT_EQ(hosted.properties().readText(u"ToolTipFieldName", u"TOOLTIP"), u"fToolTip");
    EXPECT_EQ(hosted.properties().readText(u"KeyFieldName", u"KEY"), u"");
    // CheckFieldName does not appear in the file, so the caller's default comes back.
    EXPECT_EQ(hosted.properties().readText(u"CheckFieldName", u"CHECKBOX"), u"CHECKBOX");
    EXPECT_FALSE(hosted.properties().contains(u"Left"));
    EXPECT_EQ(hosted.left(), 5400);
    // Filling in properties while reading must not count as a change by the user, so a form that
    // was just read has nothing to save.
    EXPECT_FALSE(form->dirty());
}

// Each control goes through site, read and resize before the next one is sited. The mode given to
// the reader must be in place by the time a control reads its bag, since that is when a control
// may ask for it.
TEST_F(FormFiles, ControlsReadTheirBagsInFileOrderAtTheChosenUserMode) {
    const std::string file =
        "FormFile 1 CodePage=65001\n"
        "Begin Form f\n"
        "   Begin Test.Recording A\n"
        "   End\n"
        "   Begin Test.Recording B\n"
        "      Count = 2\n"
        "   End\n"
        "End\n";
    struct Row {
        const char* name;
        UserMode mode;
        bool runTime;
    };
    for (const Row& row :
         {Row{"design time", UserMode::Design, false}, Row{"run time", UserMode::Run, true}}) {
        SCOPED_TRACE(row.name);
        // The form of the previous pass is destroyed at the end of the loop body and logs its
        // controls' last calls. Without this, those entries would stand before the ones compared
        // below.
        log->clear();
        auto form = read(file, row.mode);
        EXPECT_EQ(*log, (CallLog{"A:site", "A:read", "A:resize", "B:site", "B:read", "B:resize"}));
        auto b = form->control(1).objectAs<RecordingControl>();
        EXPECT_EQ(b->sawRunTime, row.runTime);
        EXPECT_EQ(b->count, 2);
    }
}

// Writes a changed form, reads the result and compares both forms part by part, which catches a
// value that is lost on either way.
TEST_F(FormFiles, WrittenAndReadBackIsTheSame) {
    auto first = read(harnessForm());
    // Sets the field directly, without telling the site. The value reaches the file only if
    // writing asks the control for its present state and does not reuse the bag it was read from.
    first->control(3).objectAs<RecordingControl>()->count = 7;
    FormWriteOptions options;
    options.codePage = 1251;
    std::string bytes = writeForm(*first, options);
    // rfind with position 0 can match only at the very start, so this is a prefix test; the result
    // is 0 when the bytes begin with the header and npos otherwise.
    EXPECT_EQ(bytes.rfind("FormFile 1 CodePage=1251\r\n", 0), 0u);  // its own line ending
    EXPECT_NE(bytes.find(kCountry), std::string::npos);             // stored in the code page
    EXPECT_NE(bytes.find("Count = 7"), std::string::npos);
    EXPECT_EQ(bytes.find("Title = \"untitled\""), std::string::npos);  // no defaults

    auto second = read(bytes);
    ASSERT_EQ(second->controlCount(), first->controlCount());
    for (size_t i = 0; i < first->controlCount(); ++i) {
        SCOPED_TRACE(i);
        const ControlSite& a = first->control(i);
        const ControlSite& b = second->control(i);
        EXPECT_EQ(a.name(), b.name());
        EXPECT_EQ(a.typeName(), b.typeName());
        EXPECT_EQ(a.extent(), b.extent());
        // This also shows that writeForm refreshed the bags of the first form. Its recording
        // control was read without a Count and with keys such as keyfieldname, yet its bag must
        // now equal the one read from the new file, where Count is 7.
        EXPECT_EQ(a.properties(), b.properties());
    }
    EXPECT_EQ(second->caption(), first->caption());
    EXPECT_EQ(second->properties(), first->properties());
    auto h1 = first->control(2).objectAs<ListView>()->columnHeaders();
    auto h2 = second->control(2).objectAs<ListView>()->columnHeaders();
    ASSERT_EQ(h2->count(), 2);
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(h2->item(i)->text(), h1->item(i)->text());
        EXPECT_EQ(h2->item(i)->key(), h1->item(i)->key());
        EXPECT_EQ(h2->item(i)->tag(), h1->item(i)->tag());
        EXPECT_EQ(h2->item(i)->width(), h1->item(i)->width());
        EXPECT_EQ(h2->item(i)->alignment(), h1->item(i)->alignment());
    }
    auto images = second->control(1).objectAs<ImageList>();
    EXPECT_EQ(images->count(), 8);
    EXPECT_EQ(images->keyAt(8), u"_8");
    // The link must lead to the image list of the second form, found again by its name in the
    // file.
    EXPECT_EQ(second->control(2).objectAs<ListView>()->smallIcons(), images);
    EXPECT_EQ(second->control(3).objectAs<RecordingControl>()->count, 7);
}

// When the list view's line is read, the control named Pics does not exist yet. The link can be
// made only once the later block has been built, so names must not be resolved block by block.
TEST_F(FormFiles, AnImageListLaterInTheFileIsLinkedAllTheSame) {
    auto form = read(
        "FormFile 1 CodePage=65001\n"
        "Begin Form f\n"
        "   Begin ListView L\n"
        "      SmallIcons = \"Pics\"\n"
        "   End\n"
        "   Begin ImageList Pics\n"
        "   End\n"
        "End\n");
    EXPECT_EQ(form->control(0).objectAs<ListView>()->smallIcons(),
              form->control(1).objectAs<ImageList>());
}

// Each row holds one fault and the line and number it must be reported with. Some faults show
// while the text is parsed, others only while controls are built or linked; both kinds must name
// the line in the file.
TEST_F(FormFiles, ABrokenLineIsReportedByItsNumberAndNoFormIsBuilt) {
    // The folder sub serves two rows: as a real folder to step through with "..", and as a path
    // that exists but is no file.
    fs::create_directories(folder / "sub");
    write("outside.png", tinyPng(16, 16));
    write("bad.png", "not a picture");
    // Despite its name, outside.png lies within the form's folder, only outside pictures. This
    // link therefore stays inside and is the one accepted at the end of the test.
    fs::create_symlink(folder / "outside.png", folder / "pictures" / "link.png");
    // A sibling of the test folder, so escape.png, which links to it, leads out of the form's
    // folder although its own name looks harmless. Its name is built from the folder's unique
    // name, which keeps parallel tests apart here as well.
    fs::path realOutside = folder.parent_path() / (folder.filename().string() + "-elsewhere.png");
    std::ofstream(realOutside, std::ios::binary) << tinyPng(16, 16);
    fs::create_symlink(realOutside, folder / "escape.png");

    // Every file places a control on line 3 first, so a fault found while building shows that
    // the control built before it was taken down again.
    const std::string head =
        "FormFile 1 CodePage=65001\nBegin Form f\n   Begin Test.Recording R\n"
        "   End\n";
    // One faulty file with its expected report. The name is shown by SCOPED_TRACE, so a failure
    // tells which row it came from.
    struct Row {
        const char* name;
        std::string file;
        int line;
        // Faults in the text itself give kFileError. A value that a control or collection refuses
        // keeps its own number, such as kDuplicateKey or kTypeMismatch, and gains the line in
        // front of its description.
        int32_t number;
    };
    const Row rows[] = {
        {"unterminated text", head + "   Caption = \"Exit\nEnd\n", 5, err::kFileError},
        {"a number with letters", head + "   ClientWidth = 12x\nEnd\n", 5, err::kFileError},
        {"a bare word", head + "   Caption = Exit\nEnd\n", 5, err::kFileError},
        {"text after the quote", head + "   Caption = \"a\" b\nEnd\n", 5, err::kFileError},
        {"a line that is no property", head + "   just words\nEnd\n", 5, err::kFileError},
        {"a key given twice", head + "   Caption = \"a\"\n   caption = \"b\"\nEnd\n", 6,
         err::kFileError},
        {"End without Begin", head + "End\nEnd\n", 6, err::kFileError},
        {"a block without End", head + "   Begin Label L\n      Caption = \"x\"\nEnd\n", 2,
         err::kFileError},
        {"a date that is none", head + "   Stamp = #2024-13-45#\nEnd\n", 5, err::kFileError},
        {"an unknown code page", "FormFile 1 CodePage=4242\nBegin Form f\nEnd\n", 1,
         err::kFileError},
        {"no header", "Begin Form f\nEnd\n", 1, err::kFileError},
        {"broken UTF-8", head + "   Caption = \"\xC3(\"\nEnd\n", 5, err::kFileError},
        {"a negative width", head + "   Begin Label L\n      Width = -5\n   End\nEnd\n", 6,
         err::kInvalidPropertyValue},
        {"a wrong kind of value",
         head + "   Begin ListView L\n      Sorted = \"sometimes\"\n   End\nEnd\n", 6,
         err::kTypeMismatch},
        {"an unknown list view property",
         head + "   Begin ListView L\n      Colour = 3\n   End\nEnd\n", 6, err::kFileError},
        {"a duplicate column key",
         head + "   Begin ListView L\n      Begin ColumnHeader 1\n         Key = \"k\"\n"
                "      End\n      Begin ColumnHeader 2\n         Key = \"k\"\n      End\n"
                "   End\nEnd\n",
         10, err::kDuplicateKey},
        {"a view out of range", head + "   Begin ListView L\n      View = 9\n   End\nEnd\n", 6,
         err::kInvalidPropertyValue},
        {"an image list that is not there",
         head + "   Begin ListView L\n      SmallIcons = \"Nowhere\"\n   End\nEnd\n", 6,
         err::kInvalidPropertyValue},
        {"an unknown class", head + "   Begin No.Such Thing\n   End\nEnd\n", 5,
         err::kCannotCreateObject},
        {"a label with nested blocks",
         head + "   Begin Label L\n      Begin Label M\n      End\n   End\nEnd\n", 6,
         err::kFileError},
        {"a picture up and out", head + "   Icon = File(\"../secret.png\")\nEnd\n", 5,
         err::kFileError},
        {"a picture through .. inside", head + "   Icon = File(\"sub/../pictures/1.png\")\nEnd\n",
         5, err::kFileError},
        {"an absolute picture", head + "   Icon = File(\"/etc/hostname\")\nEnd\n", 5,
         err::kFileError},
        {"a drive letter", head + "   Icon = File(\"C:\\\\x.png\")\nEnd\n", 5, err::kFileError},
        {"a missing picture", head + "   Icon = File(\"pictures/9.png\")\nEnd\n", 5,
         err::kFileError},
        {"a link that leads out", head + "   Icon = File(\"escape.png\")\nEnd\n", 5,
         err::kFileError},
        {"a folder for a picture",
         head + "   Begin ImageList I\n      Begin ListImage 1\n         Picture = "
                "File(\"sub\")\n      End\n   End\nEnd\n",
         7, err::kFileError},
        {"a picture that is no picture",
         head + "   Begin ImageList I\n      Begin ListImage 1\n         Picture = "
                "File(\"bad.png\")\n      End\n   End\nEnd\n",
         7, lverr::kInvalidPicture},
        {"a duplicate picture key",
         head + "   Begin ImageList I\n      Begin ListImage 1\n         Key = \"k\"\n"
                "         Picture = File(\"pictures/1.png\")\n      End\n"
                "      Begin ListImage 2\n         Key = \"k\"\n"
                "         Picture = File(\"pictures/2.png\")\n      End\n   End\nEnd\n",
         11, err::kDuplicateKey},
        {"a control character in a picture name",
         head + "   Icon = File(\"pictures/1\tx.png\")\nEnd\n", 5, err::kFileError},
        {"blocks nested without end",
         head +
             [] {
                 std::string deep;
                 for (int i = 0; i < 100000; ++i) deep += "Begin Label L\n";
                 return deep;
             }(),
         12, err::kFileError},
        {"a form inside a form", head + "   Begin Form g\n   End\nEnd\n", 5, err::kFileError},
        {"something after the form", head + "End\nCaption = \"late\"\n", 6, err::kFileError},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Entries of the previous row would upset the count of placed and removed controls below.
        log->clear();
        try {
            read(row.file);
            // ADD_FAILURE records the failure and goes on, so one row that reads without an error
            // does not hide the results of the others.
            ADD_FAILURE() << "the form was built";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), row.number) << e.what();
            Text where = u"frmTest.frm line " + decimalText(row.line) + u": ";
            EXPECT_EQ(e.description().rfind(where, 0), 0u) << e.what();
        }
        // Either nothing was built, or what was built has ended its life cycle.
        size_t placed = std::count(log->begin(), log->end(), "R:site");
        size_t gone = std::count(log->begin(), log->end(), "R:unsited");
        EXPECT_EQ(placed, gone);
    }
    // The link inside the folder to a file inside it is accepted.
    auto form = read(head + "   Icon = File(\"pictures/link.png\")\nEnd\n");
    EXPECT_TRUE(form->properties().read(u"Icon").objectAs<PictureFile>());
    // This file stands beside the test folder, so the remove_all in TearDown does not reach it.
    fs::remove(realOutside);
}

// Windows-1251 has no Greek letters, so writing must fail and not put a substitute in their place.
// No file was read here; the line in the message counts the lines of the text being written.
TEST_F(FormFiles, ACharacterTheCodePageLacksIsRefusedWithItsLine) {
    Form form(u"f");
    auto label = Label::create();
    form.addControl(label, u"Greek");
    label->setCaption(u"λόγος");
    FormWriteOptions cyrillic;
    cyrillic.codePage = 1251;
    try {
        writeForm(form, cyrillic);
        FAIL() << "written";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kFileError);
        EXPECT_NE(e.description().find(u"line 7"), Text::npos) << e.what();
    }
    // The same form goes through with default options, so the refusal came from the chosen code
    // page and not from the caption itself.
    std::string utf8 = writeForm(form);
    auto back = read(utf8);
    EXPECT_EQ(back->control(0).objectAs<Label>()->caption(), u"λόγος");
}

// A property takes one line of the file, so text with a line break has no form there, and neither
// has a null or an object other than a picture. Writing must throw, since a file written with such
// a value could not be read back to the same form.
TEST_F(FormFiles, ValuesAFormFileCannotHoldAreRefused) {
    struct Row {
        const char* name;
        Variant value;
        int32_t number;
    };
    const Row rows[] = {
        {"a line break", Text(u"two\nlines"), err::kInvalidCall},
        {"a null", Variant::null(), err::kTypeMismatch},
        {"an object that is no picture", ObjectRef(Label::create()), err::kTypeMismatch}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Form form(u"f");
        // Puts the value straight into the form's own bag, so that the writer is the first to
        // judge it.
        form.properties().set(u"Odd", row.value);
        try {
            writeForm(form);
            ADD_FAILURE() << "written";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), row.number) << e.what();
        }
    }
}

// Goes through real files. loadForm gets only a path, so the folder for pictures has to come from
// the path itself.
TEST_F(FormFiles, SaveReplacesTheFileAndLoadFindsPicturesBesideIt) {
    fs::path file = folder / "frmTest.frm";
    write("frmTest.frm", harnessForm());
    auto form = loadForm(file, UserMode::Design);
    EXPECT_EQ(form->userMode(), UserMode::Design);
    form->control(0).objectAs<CommandButton>()->setCaption(u"Выход");
    FormWriteOptions options;
    options.codePage = 1251;
    saveForm(*form, file, options);
    auto again = loadForm(file);
    EXPECT_EQ(again->control(0).objectAs<CommandButton>()->caption(), u"Выход");
    // The pictures are found again after saving, so their references were written in a form that
    // still holds relative to the file's folder.
    EXPECT_EQ(again->control(1).objectAs<ImageList>()->count(), 8);
    // No temporary file may be left beside the form once the save has succeeded.
    EXPECT_FALSE(fs::exists(folder / "frmTest.frm.tmp"));
    try {
        loadForm(folder / "absent.frm");
        FAIL() << "loaded";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kFileError);
    }
}

}  // namespace

// A form file as a person may have left it: comments and blank lines, keys in their own
// spelling, odd indentation, defaults spelt out, Windows line endings and no line feed at the end.
std::string handWrittenForm() {
    // Controls are ListView1 at 0, ZtRowlane1 at 1 and Command1 at 2. The text mixes details that
    // a plain rewrite would lose: "width" beside "Left", 2440.0 for 2440, a header indented by
    // eight spaces where six are usual, and a comment after the last End. A comment is allowed
    // there, while a property in that place is an error.
    return "FormFile 1 CodePage=1251\r\n"
           "' kept by hand\r\n"
           "Begin Form frmTest\r\n"
           "   caption = \"Test Rowlane\"\r\n"
           "   ClientWidth = 6270\r\n"
           "   ClientHeight = 4710\r\n"
           "\r\n"
           "   Begin ListView ListView1\r\n"
           "      Left = 0\r\n"
           "      width = 6255\r\n"
           "      HideSelection = True\r\n"
           "      View = 3\r\n"
           "        Begin ColumnHeader 1\r\n"
           "           Text = \"" +
           kCountry +
           "\"\r\n"
           "           Key = \"fIcon+fData\"\r\n"
           "           Width = 2440.0\r\n"
           "        End\r\n"
           "   End\r\n"
           "   ' the control\r\n"
           "   Begin Test.Recording ZtRowlane1\r\n"
           "      Left = 5400\r\n"
           "      count = 0\r\n"
           "      title = \"Say \"\"hi\"\"\"\r\n"
           "   End\r\n"
           "   Begin CommandButton Command1\r\n"
           "      Caption = \"Exit\"\r\n"
           "      Top = 4320\r\n"
           "   End\r\n"
           "End\r\n"
           "' the end";
}

// Saving an untouched form must not disturb the file, down to line endings, a byte-order mark and
// a missing last line feed. The writer therefore has to keep the text it read and compare values,
// not spellings: 2440.0 stays because the width is still 2440.
TEST_F(FormFiles, AFormWrittenBackUnchangedIsTheSameFileByteForByte) {
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"hand-written, Windows-1251", handWrittenForm()},
        {"the fixture of the test program's form", harnessForm()},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF"
         "FormFile 1 CodePage=65001\n"
         "Begin Form f\n   Caption = \"\xD0\x96\"\n   ClientWidth = 10\n   ClientHeight = 0\n"
         "   Begin Label L\n      Caption = \"x\"\n   End\nEnd\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto form = read(row.bytes, UserMode::Design);
        // This row cannot come back byte for byte, because the control does not write the unknown
        // keys of its bag again. What it does write keeps the line it had, with the lower-case key
        // and the indentation of the file.
        if (row.bytes == harnessForm()) {
            // The recording control keeps only Title and Count; the rest of its bag goes.
            std::string written = writeForm(*form);
            EXPECT_EQ(written.find("keyfieldname"), std::string::npos);
            EXPECT_NE(written.find("      title = \"Say \"\"hi\"\"\"\r\n"), std::string::npos);
            continue;
        }
        EXPECT_EQ(writeForm(*form), row.bytes);
        // Writing must leave the remembered layout as it was, or a second save of the same form
        // would differ from the first.
        EXPECT_EQ(writeForm(*form), row.bytes) << "a second write";
    }
}

// Makes one change of each kind (edited, added, reset to default and removed) and builds the
// expected file by editing the original text in the same places.
TEST_F(FormFiles, AChangedValueRewritesOnlyItsLineAndNewPartsGoAtTheEndOfTheirBlock) {
    auto form = read(handWrittenForm(), UserMode::Design);
    auto list = form->control(0).objectAs<ListView>();
    list->columnHeaders()->item(1)->setText(u"Land");
    list->setSorted(true);
    list->columnHeaders()->add(u"Население", u"fPeople");
    form->control(1).objectAs<RecordingControl>()->count = 3;
    form->control(1).objectAs<RecordingControl>()->title = u"untitled";  // back to its default
    // Index 2 is Command1. Its whole block has to vanish, while the comment above ZtRowlane1
    // stays.
    form->removeControl(form->control(2));
    auto label = Label::create();
    form->addControl(label, u"Label1", nullptr, Extent{15, 30, 0, 0});
    label->setCaption(u"Note");

    std::string expected = handWrittenForm();
    // Replaces the first match in the expected text. An ASSERT leaves only the lambda, not the
    // test, but it keeps replace from being called with npos, which would throw.
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("           Text = \"" + kCountry + "\"", "           Text = \"Land\"");
    // Sorted was not in the file, so its line goes after the last property of the list view and
    // before its first nested block.
    replace("      View = 3\r\n", "      View = 3\r\n      Sorted = True\r\n");
    // The new header uses the writer's own indentation, six and nine spaces, and not the eight and
    // eleven of its neighbour. Its Width of 1440 was never set by the test, yet it is written.
    replace("        End\r\n   End\r\n",
            "        End\r\n      Begin ColumnHeader 2\r\n         Text = \"" + kPopulation +
                "\"\r\n         Key = \"fPeople\"\r\n         Width = 1440\r\n      End\r\n"
                "   End\r\n");
    // A line that is already there is kept and gets the new value, so "count" stays in lower case.
    // The title is back at its default, so its line is dropped.
    replace("      count = 0\r\n      title = \"Say \"\"hi\"\"\"\r\n", "      count = 3\r\n");
    // The label was added last and so stands at the end of the form's block, where the removed
    // button stood. Only Left and Top are written for it, as its width and height are 0.
    replace(
        "   Begin CommandButton Command1\r\n      Caption = \"Exit\"\r\n      Top = 4320\r\n"
        "   End\r\n",
        "   Begin Label Label1\r\n      Left = 15\r\n      Top = 30\r\n      Caption = "
        "\"Note\"\r\n   End\r\n");
    EXPECT_EQ(writeForm(*form), expected);
}

// Keeping the layout and choosing the code page are separate choices: the first write changes only
// the encoding, the second gives up the old layout.
TEST_F(FormFiles, AnotherCodePageOrAFreshLayoutIsAskedForByTheOptions) {
    auto form = read(handWrittenForm());
    // The form remembers the code page it was read with.
    EXPECT_EQ(formCodePage(*form), 1251);
    FormWriteOptions utf8;
    utf8.codePage = kCodePageUtf8;
    std::string converted = writeForm(*form, utf8);
    // The header line must name the new code page while the comment below it and the Windows line
    // endings stay.
    EXPECT_EQ(converted.rfind("FormFile 1 CodePage=65001\r\n' kept by hand\r\n", 0), 0u);
    EXPECT_NE(converted.find("Text = \"Страна\""), std::string::npos);

    FormWriteOptions fresh;
    // Without the old layout the writer uses its own: plain line feeds, no comments, and its own
    // spelling of keys, so "caption" becomes "Caption". The values must survive, as the last check
    // shows.
    fresh.keepLayout = false;
    std::string plain = writeForm(*form, fresh);
    EXPECT_EQ(plain.find('\r'), std::string::npos);
    EXPECT_EQ(plain.find("kept by hand"), std::string::npos);
    EXPECT_NE(plain.find("\n   Caption = \"Test Rowlane\"\n"), std::string::npos);
    auto again = read(plain);
    EXPECT_EQ(again->control(1).objectAs<RecordingControl>()->title, u"Say \"hi\"");
}
