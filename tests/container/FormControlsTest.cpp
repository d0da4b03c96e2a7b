// The form controls: persistence through form files, the order of their events under simulated
// input and code, and their refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/automation/ErrorCodes.h"
#include "platform/container/CheckBox.h"
#include "platform/container/ComboBox.h"
#include "platform/container/CommandButton.h"
#include "platform/container/Form.h"
#include "platform/container/FormFile.h"
#include "platform/container/Frame.h"
#include "platform/container/HScrollBar.h"
#include "platform/container/Image.h"
#include "platform/container/Label.h"
#include "platform/container/TextBox.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/EventLog.h"
#include "tests/support/TinyPng.h"

using namespace zt;
using zt::test::errorOf;
using zt::test::EventLog;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// ---- Persistence ------------------------------------------------------------------------------

// One control's block as the writer writes it (non-default values only), and what it reads as.
struct RoundTrip {
    const char* name;
    // Compared byte for byte with the writer's output, so the indentation, the order of the
    // properties and the absence of default values all matter.
    const char* block;
    // Runs on the form just read, before it is written again, so a value that is misread shows up
    // here even if it would be written back unchanged.
    std::function<void(Form&)> check;
};

// Finds a control by name and returns it as its concrete type. A missing name records a failure
// and gives a null pointer, because EXPECT_NE does not end the test.
template <class T>
std::shared_ptr<T> get(Form& f, const char16_t* name) {
    ControlSite* site = f.find(name);
    EXPECT_NE(site, nullptr) << toUtf8(name);
    return site ? site->objectAs<T>() : nullptr;
}

// The order of the rows matters: the test that changes a label inside a frame takes row 5 by its
// index, so new rows belong after it.
const RoundTrip kRoundTrips[] = {
    {"text box",
     "   Begin TextBox txtIndex\n"
     "      Left = 1320\n"
     "      Top = 300\n"
     "      Width = 615\n"
     "      Height = 285\n"
     "      Text = \"Индекс \"\"1\"\"\"\n"
     "      Enabled = False\n"
     "      Locked = True\n"
     "      BackColor = -2147483637\n"
     "      ToolTipText = \"only for date field\"\n"
     "   End\n",
     [](Form& f) {
         auto t = get<TextBox>(f, u"txtIndex");
         // A quote inside stored text is written as two quotes, so the three at the end of the
         // line are one escaped quote and the closing one.
         EXPECT_EQ(t->text(), u"Индекс \"1\"");
         EXPECT_FALSE(t->enabled());
         EXPECT_TRUE(t->locked());
         // The file holds the colour as a signed 32-bit number: -2147483637 is the bit pattern
         // 0x8000000B.
         EXPECT_EQ(t->backColor(), kColorInactiveBorder);
         EXPECT_EQ(t->toolTipText(), u"only for date field");
         EXPECT_EQ(f.find(u"txtIndex")->extent(), (Extent{1320, 300, 615, 285}));
     }},
    {"drop-down list with items",
     "   Begin ComboBox cmbAlign\n"
     "      Style = 2\n"
     "      Text = \"1 - вправо\"\n"
     "      Visible = False\n"
     "      List0 = \"0 - влево\"\n"
     "      List1 = \"1 - вправо\"\n"
     "      ItemData1 = 1\n"
     "      List2 = \"2 - центр\"\n"
     "      ItemData2 = 2\n"
     "   End\n",
     [](Form& f) {
         auto c = get<ComboBox>(f, u"cmbAlign");
         EXPECT_TRUE(c->isList());
         EXPECT_EQ(c->listCount(), 3);
         // No index is stored. It follows from Text matching List1, and since Text stands before
         // the List lines, the match can only be settled once the items are known.
         EXPECT_EQ(c->listIndex(), 1);
         EXPECT_EQ(c->itemData(2), 2);
         EXPECT_FALSE(c->visible());
     }},
    {"sorted drop-down combo with free text",
     "   Begin ComboBox cmbListView\n"
     "      Sorted = True\n"
     "      Text = \"ListView9\"\n"
     "      List0 = \"ListView1\"\n"
     "   End\n",
     [](Form& f) {
         auto c = get<ComboBox>(f, u"cmbListView");
         EXPECT_TRUE(c->sorted());
         EXPECT_EQ(c->text(), u"ListView9");
         // ListView9 matches no item, which this style accepts as free text with no item chosen.
         // With Style 2 the same mismatch refuses the file.
         EXPECT_EQ(c->listIndex(), -1);
     }},
    {"check box",
     "   Begin CheckBox chkIsKey\n"
     "      Caption = \"Ключ\"\n"
     "      Value = 2\n"
     "      Alignment = 1\n"
     "   End\n",
     [](Form& f) {
         auto c = get<CheckBox>(f, u"chkIsKey");
         EXPECT_EQ(c->value(), CheckBox::kGrayed);
         EXPECT_EQ(c->alignment(), 1);
         EXPECT_EQ(c->caption(), u"Ключ");
     }},
    {"scroll bar",
     "   Begin HScrollBar scrColumns\n"
     "      Min = 1\n"
     "      Max = 3\n"
     "      Value = 2\n"
     "      SmallChange = 2\n"
     "      LargeChange = 3\n"
     "   End\n",
     [](Form& f) {
         auto s = get<HScrollBar>(f, u"scrColumns");
         EXPECT_EQ(s->min(), 1);
         EXPECT_EQ(s->max(), 3);
         EXPECT_EQ(s->value(), 2);
     }},
    {"frames nest their controls",
     "   Begin Frame grColumns\n"
     "      Left = 120\n"
     "      Top = 630\n"
     "      Caption = \"Столбцы\"\n"
     "      Begin Frame Frame1\n"
     "         Left = 10\n"
     "         Top = 20\n"
     "         BorderStyle = 0\n"
     "         Begin Label lblIndex\n"
     "            Left = 30\n"
     "            Top = 150\n"
     "            Caption = \"Index:\"\n"
     "         End\n"
     "      End\n"
     "      Begin CheckBox chIsIconic\n"
     "      End\n"
     "   End\n",
     [](Form& f) {
         ControlSite* outer = f.find(u"grColumns");
         ControlSite* inner = f.find(u"Frame1");
         EXPECT_EQ(inner->container(), outer);
         EXPECT_EQ(f.find(u"lblIndex")->container(), inner);
         EXPECT_EQ(f.find(u"chIsIconic")->container(), outer);
         // Positions are relative to the direct container, so the form position adds up the chain:
         // 120 + 10 + 30 = 160 across and 630 + 20 + 150 = 800 down. The label stores no size,
         // hence the zeros.
         EXPECT_EQ(f.find(u"lblIndex")->formExtent(), (Extent{160, 800, 0, 0}));
         EXPECT_EQ(get<Frame>(f, u"Frame1")->borderStyle(), Frame::kBorderNone);
     }},
    {"stretched image",
     "   Begin Image Image1\n"
     "      Width = 600\n"
     "      Height = 600\n"
     "      Picture = File(\"pictures/face.png\")\n"
     "      Stretch = True\n"
     "   End\n",
     [](Form& f) {
         auto i = get<Image>(f, u"Image1");
         EXPECT_TRUE(i->stretch());
         // The width is that of the picture SetUp writes, 20 by 20, and not the control's 600;
         // stretching leaves the picture itself alone.
         EXPECT_EQ(i->picture().width, 20);
         EXPECT_EQ(i->pictureFile()->relativeName(), u"pictures/face.png");
     }},
    {"every control at its defaults writes no property",
     "   Begin TextBox Text1\n"
     "   End\n"
     "   Begin ComboBox Combo1\n"
     "   End\n"
     "   Begin CheckBox Check1\n"
     "   End\n"
     "   Begin HScrollBar HScroll1\n"
     "   End\n"
     "   Begin Frame Frame1\n"
     "   End\n"
     "   Begin Image Image1\n"
     "   End\n",
     [](Form& f) {
         // With no line in the file, each value checked here has to come from the control's own
         // defaults.
         EXPECT_EQ(get<TextBox>(f, u"Text1")->backColor(), kColorWindow);
         EXPECT_EQ(get<HScrollBar>(f, u"HScroll1")->max(), 32767);
         EXPECT_EQ(get<Frame>(f, u"Frame1")->borderStyle(), Frame::kBorderSingle);
         EXPECT_FALSE(get<Image>(f, u"Image1")->hasPicture());
     }},
};

// Gives each test a temporary folder with one real picture in it, plus helpers that build a
// complete form file around some control lines and read it back.
class FormControlsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture that run at the same time
        // do not delete each other's folder.
        folder_ =
            fs::temp_directory_path() /
            ("zt-controls-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_ / "pictures");
        // The stream is a temporary that closes at the end of the statement, so the picture is
        // complete on disk before a test reads it.
        std::ofstream(folder_ / "pictures" / "face.png", std::ios::binary) << test::tinyPng(20, 20);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::unique_ptr<Form> read(const std::string& bytes) {
        FormReadOptions options;
        // Relative names such as pictures/face.png are looked up from this folder.
        options.folder = folder_;
        return readForm(bytes, options);
    }

    // Wraps control lines in a form and encodes the result. The literals are UTF-8, so the body is
    // decoded first and then encoded in the target code page; the header line is plain ASCII and
    // needs no conversion.
    static std::string file(const std::string& controls, int codePage) {
        std::string body =
            "Begin Form frmAll\n"
            "   Caption = \"Все элементы\"\n"
            "   ClientWidth = 6000\n"
            "   ClientHeight = 4000\n" +
            controls + "End\n";
        return "FormFile 1 CodePage=" + std::to_string(codePage) + "\n" +
               encodeCodePage(fromUtf8(body), codePage);
    }

    fs::path folder_;
};

// Reads each block, checks the values and expects the writer to give back the same bytes, once in
// UTF-8 and once in the Cyrillic code page.
TEST_F(FormControlsFiles, PropertiesRoundTripInBothCodePages) {
    for (const RoundTrip& row : kRoundTrips) {
        for (int codePage : {kCodePageUtf8, kCodePageCyrillic}) {
            SCOPED_TRACE(std::string(row.name) + " in code page " + std::to_string(codePage));
            std::string bytes = file(row.block, codePage);
            std::unique_ptr<Form> form;
            // A failed ASSERT leaves the test at once, which keeps the lines below from using a
            // null form.
            ASSERT_NO_THROW(form = read(bytes));
            row.check(*form);
            EXPECT_EQ(writeForm(*form, {codePage}), bytes);
            // The same from scratch, without the file's own layout.
            EXPECT_EQ(writeForm(*form, {codePage, /*keepLayout=*/false}), bytes);
        }
    }
}

// Changes one caption two frames deep and expects the rest of the file to stay byte for byte the
// same.
TEST_F(FormControlsFiles, AChangeInsideAFrameRewritesItsOwnLine) {
    std::string before = file(kRoundTrips[5].block, kCodePageCyrillic);
    auto form = read(before);
    form->find(u"lblIndex")->objectAs<Label>()->setCaption(u"Номер:");
    std::string after = before;
    std::string from = encodeCodePage(u"Caption = \"Index:\"", kCodePageCyrillic);
    // The expected text is made by swapping the one caption line in the original bytes. Both
    // strings are encoded first, because the search runs on Cyrillic bytes and not on UTF-8.
    after.replace(after.find(from), from.size(),
                  encodeCodePage(u"Caption = \"Номер:\"", kCodePageCyrillic));
    // No code page is passed here, yet the output is expected in the Cyrillic one the form was
    // read from.
    EXPECT_EQ(writeForm(*form), after);
}

// Each block is well-formed text whose content a control has to refuse while loading. Only the
// error number is compared.
TEST_F(FormControlsFiles, BadStoredValuesRefuseTheFileAtTheirLine) {
    struct Row {
        const char* name;
        const char* block;
        int32_t number;
    } rows[] = {
        {"scroll value outside its range",
         "   Begin HScrollBar s\n      Min = 1\n      Max = 3\n      Value = 7\n   End\n",
         err::kInvalidPropertyValue},
        {"check box value 3", "   Begin CheckBox c\n      Value = 3\n   End\n",
         err::kInvalidPropertyValue},
        {"list text that is no item",
         "   Begin ComboBox c\n      Style = 2\n      Text = \"x\"\n   End\n",
         err::kInvalidPropertyValue},
        {"frame border 2", "   Begin Frame f\n      BorderStyle = 2\n   End\n",
         err::kInvalidPropertyValue},
        {"a text box holding a block",
         "   Begin TextBox t\n      Begin Label l\n      End\n   End\n", err::kFileError},
        {"a picture that is no picture", "   Begin Image i\n      Picture = \"face.png\"\n   End\n",
         err::kTypeMismatch},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(errorOf([&] { read(file(row.block, kCodePageUtf8)); }), row.number);
    }
}

TEST_F(FormControlsFiles, APictureWithoutAFileCannotBeWritten) {
    Form form;
    auto image = form.add<Image>(u"Image1");
    std::string png = test::tinyPng(4, 4);
    // A picture made from bytes in memory has no file name, while the form file stores a picture
    // as a File(...) reference, so there is nothing the writer could put down.
    image->setPicture(Picture::fromData(std::vector<uint8_t>(png.begin(), png.end())));
    EXPECT_EQ(errorOf([&] { writeForm(form); }), err::kInvalidCall);
}

// ---- Text box ---------------------------------------------------------------------------------

struct TextBoxFixture : ::testing::Test {
    Form form;
    // The form has to be declared before the box, because members are initialised in order and
    // this line already calls form.add.
    std::shared_ptr<TextBox> box = form.add<TextBox>(u"txtWidth");
    EventLog log;
    // Watching starts before the test body, so the log also holds events from a test's own
    // preparation; tests call take() to drop those.
    void SetUp() override { log.watch(*box); }
};

TEST_F(TextBoxFixture, TypingRaisesKeyPressThenChangeForEachCharacter) {
    ASSERT_TRUE(box->typeText(u"1ж"));
    EXPECT_EQ(box->text(), u"1ж");
    EXPECT_EQ(log.take(), (Lines{"KeyPress(49)", "Change", "KeyPress(1078)", "Change"}));
    // The caret moves from the end to between the two characters, so Backspace removes the "1"
    // before it and Delete then removes the "ж" after it. Delete is not a character and raises
    // Change without KeyPress.
    box->pressKey(ctl::kKeyLeft);
    box->pressKey(ctl::kKeyBack);
    EXPECT_EQ(box->text(), u"ж");
    box->pressKey(ctl::kKeyDelete);
    EXPECT_EQ(box->text(), u"");
    EXPECT_EQ(log.take(), (Lines{"KeyPress(8)", "Change", "Change"}));
}

TEST_F(TextBoxFixture, AKeyFilterThatZeroesKeyAsciiDiscardsTheCharacter) {
    // The width field's filter: control codes, "," "." and digits pass.
    form.on(box, ctl::kKeyPress, [](Args& a) {
        int32_t k = toInt32(a[0]);
        // Writing 0 into the argument discards the key. Backspace arrives as 8, below 32, and so
        // passes as a control code.
        if (!(k < 32 || k == ',' || k == '.' || (k >= '0' && k <= '9'))) a[0] = int16_t{0};
    });
    // Of the six characters "a" and "Ж" are dropped, which leaves "12,5".
    box->typeText(u"1a2,Ж5");
    EXPECT_EQ(box->text(), u"12,5");
    box->pressKey(ctl::kKeyBack);
    EXPECT_EQ(box->text(), u"12,");
    // Every key is reported as typed; only the four that pass change the text, Backspace too.
    EXPECT_EQ(log.take(), (Lines{"KeyPress(49)", "Change", "KeyPress(97)", "KeyPress(50)", "Change",
                                 "KeyPress(44)", "Change", "KeyPress(1046)", "KeyPress(53)",
                                 "Change", "KeyPress(8)", "Change"}));
}

TEST_F(TextBoxFixture, AHandlerMayTypeAnotherCharacterButNotANonCharacter) {
    form.on(box, ctl::kKeyPress, [](Args& a) {
        if (toInt32(a[0]) == 'a') a[0] = int16_t{'A'};
        // 0xD800 is half of a surrogate pair and no character by itself. It needs int32_t because
        // it is above 32767, the largest int16_t.
        if (toInt32(a[0]) == '!') a[0] = int32_t{0xD800};
    });
    box->typeText(u"ab");
    EXPECT_EQ(box->text(), u"Ab");
    EXPECT_EQ(errorOf([&] { box->typeText(u"!"); }), err::kInvalidPropertyValue);
    EXPECT_EQ(box->text(), u"Ab");
}

TEST_F(TextBoxFixture, CodeChangesRaiseChangeOnlyWhenTheTextDiffers) {
    box->setText(u"1400");
    box->setText(u"1400");
    EXPECT_EQ(log.take(), (Lines{"Change"}));
    // The caret is at the end after code set the text; a selection is replaced by typing.
    box->typeText(u"5");
    EXPECT_EQ(box->text(), u"14005");
    box->setSelStart(0);
    // A length past the end is cut to what is there: 99 selects the five characters of "14005",
    // and typing "7" replaces them all.
    box->setSelLength(99);
    box->typeText(u"7");
    EXPECT_EQ(box->text(), u"7");
}

// Goes through the states in which typing must not change the text. A locked box still raises
// KeyPress, while a disabled or hidden one refuses the input and raises nothing.
TEST_F(TextBoxFixture, LockedDisabledAndHiddenBoxes) {
    box->setText(u"0");
    log.take();
    box->setLocked(true);
    box->typeText(u"9");
    EXPECT_EQ(box->text(), u"0");
    EXPECT_EQ(log.take(), (Lines{"KeyPress(57)"}));  // a locked box hears the key, keeps its text

    box->setLocked(false);
    box->setEnabled(false);
    EXPECT_FALSE(box->typeText(u"9"));
    box->setEnabled(true);
    auto frame = form.add<Frame>(u"grColumns");
    form.find(u"txtWidth")->setContainer(form.find(u"grColumns"));
    // Only the frame is hidden; the box counts as not shown because its container is.
    frame->setVisible(false);
    EXPECT_FALSE(form.find(u"txtWidth")->shown());
    EXPECT_FALSE(box->typeText(u"9"));
    EXPECT_TRUE(log.take().empty());
    box->setText(u"code still works");
    EXPECT_EQ(log.take(), (Lines{"Change"}));
}

TEST_F(TextBoxFixture, BackColorRefusesANonColour) {
    // The top byte is 0x12, which fits neither a plain colour, where it is zero, nor a system
    // colour such as the one assigned below, where it is 0x80.
    EXPECT_EQ(errorOf([&] { box->invoke(u"BackColor", InvokeKind::Let, {int32_t{0x12345678}}); }),
              err::kInvalidPropertyValue);
    EXPECT_EQ(box->backColor(), kColorWindow);
    box->invoke(u"BackColor", InvokeKind::Let, {static_cast<int32_t>(kColorInactiveBorder)});
    EXPECT_EQ(box->backColor(), kColorInactiveBorder);
}

// ---- Combo box --------------------------------------------------------------------------------

struct ComboFixture : ::testing::Test {
    Form form;
    std::shared_ptr<ComboBox> combo = form.add<ComboBox>(u"cmbListView");
    EventLog log;
    void SetUp() override { log.watch(*combo); }
    // Copies the list through the public accessors, so a test can compare the whole order at once.
    std::vector<Text> items() const {
        std::vector<Text> out;
        for (int32_t i = 0; i < combo->listCount(); ++i) out.push_back(combo->list(i));
        return out;
    }
};

TEST_F(ComboFixture, SortedInsertsAsAUserReadsIgnoringCase) {
    combo->setSorted(true);
    for (const char16_t* t : {u"lvB", u"ListView1", u"Б-список", u"apple", u"Banana", u"а-список"})
        combo->addItem(t);
    // Case does not count, so "apple" precedes "Banana" although capitals have lower character
    // codes, and "ListView1" precedes "lvB" because i comes before v. The Cyrillic items follow
    // the Latin ones.
    EXPECT_EQ(items(), (std::vector<Text>{u"apple", u"Banana", u"ListView1", u"lvB", u"а-список",
                                          u"Б-список"}));
    combo->addItem(u"APPLE");
    EXPECT_EQ(combo->newIndex(), 1);  // after the equal item already there
    combo->addItem(u"zz", 0);         // an explicit index is kept
    EXPECT_EQ(combo->list(0), u"zz");
}

TEST_F(ComboFixture, DropDownComboEvents) {
    combo->addItem(u"ListView1");
    combo->addItem(u"ListView2");
    // Typed in two parts: "ListView" alone matches no item, and only the final "2" completes the
    // name of the item at index 1. That match raises Change but no Click.
    combo->typeText(u"ListView");
    EXPECT_EQ(combo->listIndex(), -1);
    log.take();
    combo->typeText(u"2");
    EXPECT_EQ(combo->listIndex(), 1);  // the typed text names an item
    EXPECT_EQ(log.take(), (Lines{"KeyPress(50)", "Change"}));

    combo->chooseItem(0);  // from the drop-down: Click, no Change
    EXPECT_EQ(combo->text(), u"ListView1");
    combo->setListIndex(1);
    // Choosing the item that is already chosen raises nothing, so the log below has one Click for
    // chooseItem, one for the first setListIndex and one Change for setText.
    combo->setListIndex(1);
    combo->setText(u"other");
    EXPECT_EQ(combo->listIndex(), -1);
    EXPECT_EQ(log.take(), (Lines{"Click", "Click", "Change"}));
    combo->clear();
    EXPECT_EQ(combo->text(), u"");
    EXPECT_EQ(log.take(), (Lines{"Change"}));
}

TEST_F(ComboFixture, DropDownListEvents) {
    combo->setStyle(ComboBox::kDropdownList);
    for (const char16_t* t : {u"0 - left", u"1 - right", u"2 - centre", u"1a"}) combo->addItem(t);
    // In this style setting the text chooses the matching item and raises Click instead of Change.
    combo->setText(u"2 - centre");
    EXPECT_EQ(combo->listIndex(), 2);
    combo->typeText(u"1");  // the next item starting with "1" after the chosen one
    EXPECT_EQ(combo->text(), u"1a");
    // The search wraps around: from "1a" at index 3 it goes past the end and past "0 - left" to "1
    // - right" at index 1.
    combo->typeText(u"1");
    EXPECT_EQ(combo->text(), u"1 - right");
    // Down moves from index 1 to 2 and Home to 0. Both raise Click without a KeyPress, as neither
    // key is a character.
    combo->pressKey(ctl::kKeyDown);
    combo->pressKey(ctl::kKeyHome);
    EXPECT_EQ(combo->listIndex(), 0);
    EXPECT_EQ(log.take(),
              (Lines{"Click", "KeyPress(49)", "Click", "KeyPress(49)", "Click", "Click", "Click"}));
}

TEST_F(ComboFixture, BadIndicesAndTextsChangeNothing) {
    combo->addItem(u"a");
    combo->setListIndex(0);
    log.take();
    struct Row {
        const char* name;
        std::function<void()> call;
        int32_t number;
    } rows[] = {
        {"ListIndex past the end", [&] { combo->setListIndex(1); }, err::kInvalidPropertyValue},
        {"ListIndex below -1", [&] { combo->invoke(u"ListIndex", InvokeKind::Let, {int32_t{-2}}); },
         err::kInvalidPropertyValue},
        {"List(1)", [&] { combo->invoke(u"List", InvokeKind::Get, {int32_t{1}}); },
         err::kInvalidArrayIndex},
        {"ItemData(-1)", [&] { combo->setItemData(-1, 5); }, err::kInvalidArrayIndex},
        {"AddItem at 3", [&] { combo->addItem(u"b", 3); }, err::kInvalidCall},
        {"RemoveItem(4)", [&] { combo->removeItem(4); }, err::kInvalidArrayIndex},
        {"chooseItem(2)", [&] { combo->chooseItem(2); }, err::kInvalidArrayIndex},
        {"Style 3", [&] { combo->setStyle(3); }, err::kInvalidPropertyValue},
    };
    // The one chosen item must survive each refused call, so the rows do not depend on each other.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(errorOf(row.call), row.number);
        EXPECT_EQ(combo->listCount(), 1);
        EXPECT_EQ(combo->listIndex(), 0);
        EXPECT_EQ(combo->text(), u"a");
    }
    // The switch succeeds because the current text "a" is an item; from here on other text is
    // refused.
    combo->setStyle(ComboBox::kDropdownList);
    EXPECT_EQ(errorOf([&] { combo->setText(u"not an item"); }), err::kInvalidPropertyValue);
    EXPECT_EQ(combo->text(), u"a");
    EXPECT_TRUE(log.lines.empty());  // no refusal raised anything
}

TEST_F(ComboFixture, ItemsShiftTheChosenIndex) {
    combo->addItem(u"b");
    combo->setListIndex(0);
    // An insertion before the chosen item moves its index from 0 to 1, so the choice stays with
    // "b".
    combo->addItem(u"a", 0);
    EXPECT_EQ(combo->listIndex(), 1);
    combo->removeItem(1);
    EXPECT_EQ(combo->listIndex(), -1);
    EXPECT_EQ(combo->text(), u"b");  // a drop-down combo keeps its free text
}

// ---- Check box, scroll bar --------------------------------------------------------------------

TEST(CheckBoxInput, ClicksAndCodeRaiseClickWhenTheValueChanges) {
    Form form;
    auto box = form.add<CheckBox>(u"chkIsKey");
    EventLog log;
    log.watch(*box);
    // The steps build on one another: each starts from the value the previous one left, so their
    // order cannot be changed freely. `clicks` counts the events of that step alone.
    struct Step {
        std::function<void()> act;
        int32_t value;
        size_t clicks;
    } steps[] = {
        {[&] { box->click(); }, 1, 1},
        {[&] { box->pressKey(ctl::kKeySpace); }, 0, 1},
        {[&] { box->setValue(2); }, 2, 1},
        {[&] { box->click(); }, 1, 1},  // grayed to checked
        {[&] { box->setValue(1); }, 1, 0},
        {[&] { EXPECT_EQ(errorOf([&] { box->setValue(3); }), err::kInvalidPropertyValue); }, 1, 0},
        {[&] {
             box->setEnabled(false);
             EXPECT_FALSE(box->click());
         },
         1, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        steps[i].act();
        EXPECT_EQ(box->value(), steps[i].value);
        // Taking the log empties it, so the next step starts counting from zero.
        EXPECT_EQ(log.take().size(), steps[i].clicks);
    }
}

TEST(HScrollBarInput, ValueStaysInsideTheRange) {
    Form form;
    auto bar = form.add<HScrollBar>(u"scrColumns");
    EventLog log;
    log.watch(*bar);
    // The column editor's loading: 0..0 at 0, then 1..3 at 1.
    bar->setMin(0);
    bar->setMax(0);
    bar->setValue(0);
    EXPECT_TRUE(log.take().empty());
    // Min is raised while Max is still 0, so the range is reversed until the next line. The two
    // calls together may raise only one Change, for the value going from 0 to 1.
    bar->setMin(1);
    bar->setMax(3);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(log.take(), (Lines{"Change"}));

    // Code that assigns a value outside 1..3 gets an error and the bar keeps its value, whereas
    // user input further down is limited to the range.
    EXPECT_EQ(errorOf([&] { bar->setValue(4); }), err::kInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { bar->invoke(u"Value", InvokeKind::Let, {int32_t{0}}); }),
              err::kInvalidPropertyValue);
    EXPECT_EQ(bar->value(), 1);
    bar->clickArrow(1);
    bar->clickTrack(1);  // LargeChange 1
    bar->clickArrow(1);  // at Max already: nothing
    EXPECT_EQ(bar->value(), 3);
    // Dragging to -50 stops at Min, which is 1, and End goes back to 3. With the steps to 2 and 3
    // above, that makes four changes.
    bar->dragTo(-50);
    bar->pressKey(ctl::kKeyEnd);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(log.take(), (Lines{"Change", "Change", "Change", "Change"}));
    // Lowering Max below the value pulls the value from 3 to 2 and raises Change, although no code
    // assigned it.
    bar->setMax(2);  // the range moves past the value
    EXPECT_EQ(bar->value(), 2);
    EXPECT_EQ(log.take(), (Lines{"Change"}));
}

// ---- Frames -----------------------------------------------------------------------------------

TEST(FrameContainer, HoldsItsControlsAndTakesThemAlong) {
    Form form;
    // The frame's position is the base for the controls added below with `frame` as their
    // container; txtOutside gets none and sits on the form.
    form.add<Frame>(u"grColumns", {120, 630, 5295, 3075});
    ControlSite* frame = form.find(u"grColumns");
    auto caption = form.add<Label>(u"lblIndex", {120, 330, 615, 285}, frame);
    auto check = form.add<CheckBox>(u"chkIsKey", {90, 1410, 1425, 225}, frame);
    auto insert = form.add<CommandButton>(u"btnInsert", {3060, 270, 1035, 315}, frame);
    auto outside = form.add<TextBox>(u"txtOutside");
    // The frame's origin is added to the position, 120 + 90 = 210 and 630 + 1410 = 2040, while the
    // size stays as it is.
    EXPECT_EQ(form.find(u"chkIsKey")->formExtent(), (Extent{210, 2040, 1425, 225}));

    frame->objectAs<Frame>()->setVisible(false);
    EXPECT_FALSE(form.find(u"lblIndex")->shown());
    EXPECT_FALSE(check->click());
    EXPECT_FALSE(insert->click());
    EXPECT_TRUE(form.find(u"txtOutside")->shown());

    // A frame cannot contain itself, and below, a label cannot contain anything.
    EXPECT_EQ(errorOf([&] { form.find(u"grColumns")->setContainer(form.find(u"grColumns")); }),
              err::kInvalidCall);
    EXPECT_EQ(errorOf([&] { form.find(u"txtOutside")->setContainer(form.find(u"lblIndex")); }),
              err::kInvalidCall);

    // Five controls were added; the frame and the three inside it go, which leaves the text box on
    // the form.
    form.removeControl(*frame);
    EXPECT_EQ(form.controlCount(), 1u);  // the frame took what it held along
    EXPECT_EQ(&form.control(0), form.find(u"txtOutside"));
    (void)caption;
    (void)outside;
}

}  // namespace
