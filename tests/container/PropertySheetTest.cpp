// The property sheet: pages opened for a control by class name, their events in order, Apply
// offered exactly while a page is changed, OK and Cancel.

#include <gtest/gtest.h>

#include "platform/automation/ErrorCodes.h"
#include "platform/container/CheckBox.h"
#include "platform/container/PropertySheet.h"
#include "platform/container/TextBox.h"
#include "tests/support/ErrorNumber.h"

using namespace zt;
using zt::test::errorOf;
using Log = std::vector<std::string>;

namespace {

Log& trace() {
    static Log log;
    return log;
}

// The control being edited: a text box that lists two pages.
struct PagedBox : TextBox {
    std::vector<Text> pages{u"NamePage", u"FlagPage"};
    std::vector<Text> propertyPageNames() const override { return pages; }
};

// A page made of container controls: its field edits the selected box's Text, its check box the
// box's Enabled; both set the changed flag, as a page's handlers do.
class FieldPage : public PropertyPage {
  public:
    FieldPage(Text name, Text caption)
        : PropertyPage(std::move(name), std::move(caption), 5000, 3000) {
        txtValue = form().add<TextBox>(u"txtValue", {90, 120, 2700, 330});
        chkFlag = form().add<CheckBox>(u"chkFlag", {90, 600, 2700, 285});
        form().on(txtValue, ctl::kChange, [this](Args&) { setChanged(true); });
        form().on(chkFlag, ctl::kClick, [this](Args&) { setChanged(true); });
    }
    bool failApply = false;

    void initialize() override { note("Initialize"); }
    void selectionChanged() override {
        note("SelectionChanged");
        auto box = std::dynamic_pointer_cast<TextBox>(firstSelectedControl());
        txtValue->setText(box->text());
        chkFlag->setValue(box->enabled() ? 1 : 0);
        setChanged(false);
    }
    void paint() override { note("Paint"); }
    void applyChanges() override {
        note("ApplyChanges");
        if (failApply) raiseError(err::kInvalidPropertyValue, u"FieldPage", u"refused");
        auto box = std::dynamic_pointer_cast<TextBox>(firstSelectedControl());
        box->setText(txtValue->text());
        box->setEnabled(chkFlag->value() == 1);
    }
    void terminate() override { note("Terminate"); }

    std::shared_ptr<TextBox> txtValue;
    std::shared_ptr<CheckBox> chkFlag;

  private:
    void note(const char* what) { trace().push_back(toUtf8(name()) + ":" + what); }
};

class PropertySheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        trace().clear();
        box->setText(u"old");
    }
    std::shared_ptr<PagedBox> box = std::make_shared<PagedBox>();
    PropertyPageRegistration one{u"NamePage",
                                 [] { return std::make_shared<FieldPage>(u"NamePage", u"Name"); }};
    PropertyPageRegistration two{u"FlagPage",
                                 [] { return std::make_shared<FieldPage>(u"FlagPage", u"Flag"); }};
    PropertySheet sheet;
    FieldPage& page(size_t i) { return static_cast<FieldPage&>(sheet.page(i)); }
};

TEST_F(PropertySheetTest, PageEventsInTheirOrderAndApplyExactlyWhileChanged) {
    sheet.open(box);
    ASSERT_EQ(sheet.pageCount(), 2u);
    EXPECT_EQ(sheet.page(1).caption(), u"Flag");
    EXPECT_EQ(sheet.page(0).form().width(), 5000);
    EXPECT_FALSE(sheet.canApply());  // loading the fields leaves no page changed

    sheet.selectPage(1);
    page(1).chkFlag->click();
    EXPECT_TRUE(sheet.canApply());
    sheet.apply();
    EXPECT_FALSE(sheet.canApply());
    EXPECT_FALSE(box->enabled());
    sheet.apply();  // not offered: nothing happens
    page(0).txtValue->typeText(u"!");
    sheet.ok();
    EXPECT_EQ(box->text(), u"old!");
    EXPECT_FALSE(sheet.isOpen());
    EXPECT_EQ(trace(), (Log{"NamePage:Initialize", "FlagPage:Initialize",
                            "NamePage:SelectionChanged", "FlagPage:SelectionChanged",
                            "NamePage:Paint", "FlagPage:Paint", "FlagPage:ApplyChanges",
                            "NamePage:ApplyChanges", "FlagPage:Terminate", "NamePage:Terminate"}));
}

TEST_F(PropertySheetTest, CancelClosesWithoutApplyingAndTheSheetOpensAgain) {
    sheet.open(box);
    page(0).txtValue->typeText(u"new");
    EXPECT_TRUE(sheet.canApply());
    sheet.cancel();
    EXPECT_EQ(box->text(), u"old");
    EXPECT_FALSE(sheet.canApply());

    trace().clear();
    sheet.open(box);  // fresh pages, loaded from the control again
    EXPECT_EQ(page(0).txtValue->text(), u"old");
    EXPECT_EQ(trace().front(), "NamePage:Initialize");
}

TEST_F(PropertySheetTest, Refusals) {
    EXPECT_EQ(errorOf([&] { sheet.open(TextBox::create()); }), err::kInvalidCall);  // no pages
    box->pages.push_back(u"NoSuchPage");
    EXPECT_EQ(errorOf([&] { sheet.open(box); }), err::kCannotCreateObject);
    EXPECT_FALSE(sheet.isOpen());
    EXPECT_EQ(sheet.pageCount(), 0u);
    EXPECT_TRUE(trace().empty());  // no page was created into the sheet

    box->pages.pop_back();
    sheet.open(box);
    EXPECT_EQ(errorOf([&] { sheet.open(box); }), err::kInvalidCall);
    EXPECT_EQ(errorOf([&] { sheet.selectPage(2); }), err::kOutOfRange);
    page(1).failApply = true;
    page(1).chkFlag->click();
    EXPECT_EQ(errorOf([&] { sheet.ok(); }), err::kInvalidPropertyValue);
    EXPECT_TRUE(sheet.isOpen());  // OK did not close on a refused apply
    EXPECT_TRUE(sheet.canApply());
}

}  // namespace
