/*
 * Checks how a sheet drives its property pages: the order of their events, the changed flag that
 * decides whether Apply is possible, and the selection the pages see. The test pages append
 * "name:event" lines to one log owned by the test, so the order across several pages can be
 * compared as a single list. Tests that care only about Apply clear the log once the pages are
 * added.
 */
#include <gtest/gtest.h>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/CommandButton.h"
#include "platform/container/PropertyPageSite.h"

using namespace zt;

namespace {

// A page that logs its events and, on SelectionChanged, the caption of the first selected button.
class LoggingPage : public PropertyPage {
  public:
    // Keeps a reference to the log, so the log must outlive the page; Terminate still writes to it
    // when the sheet goes away.
    LoggingPage(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}
    bool failApply = false;

    void initialize() override { note("Initialize"); }
    void selectionChanged() override {
        // The cast gives null for an empty selection as well as for a control that is no
        // CommandButton; both are logged as "none".
        auto first = std::dynamic_pointer_cast<CommandButton>(firstSelectedControl());
        note("SelectionChanged(" + (first ? toUtf8(first->caption()) : std::string("none")) + ")");
    }
    void paint() override { note("Paint"); }
    void applyChanges() override {
        // Logged before the possible error, so a refused apply still leaves its line.
        note("ApplyChanges");
        if (failApply) raiseError(err::kInvalidPropertyValue, u"Page", u"refused");
    }
    void terminate() override { note("Terminate"); }

  private:
    void note(const std::string& what) { log_.push_back(name_ + ":" + what); }
    std::string name_;
    std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

std::shared_ptr<CommandButton> button(const char16_t* caption) {
    auto b = CommandButton::create();
    b->setCaption(caption);
    return b;
}

TEST(PropertyPageEvents, RaisedInTheirLifeCycleOrder) {
    Log log;
    {
        PropertyPageSite sheet;
        auto one = std::make_shared<LoggingPage>("P1", log);
        auto two = std::make_shared<LoggingPage>("P2", log);
        sheet.addPage(one);
        sheet.setSelectedControls({button(u"first"), button(u"second")});
        sheet.addPage(two);  // joins a sheet that has a selection already
        sheet.paint(1);
        EXPECT_EQ(two->selectedControls().size(), 2u);
    }
    // The sheet ends with the inner block, which adds the Terminate lines in the reverse of the
    // order the pages were added. Only P2 has a Paint line, as paint takes a zero-based page
    // index.
    EXPECT_EQ(log, (Log{"P1:Initialize", "P1:SelectionChanged(first)", "P2:Initialize",
                        "P2:SelectionChanged(first)", "P2:Paint", "P2:Terminate", "P1:Terminate"}));
}

TEST(PropertyPageChangedFlag, OnlyChangedPagesApplyAndTheirFlagClears) {
    Log log;
    PropertyPageSite sheet;
    std::vector<std::pair<PropertyPage*, bool>> flags;
    sheet.onChangedFlag = [&](PropertyPage& p, bool changed) { flags.emplace_back(&p, changed); };
    auto one = std::make_shared<LoggingPage>("P1", log);
    auto two = std::make_shared<LoggingPage>("P2", log);
    sheet.addPage(one);
    sheet.addPage(two);
    EXPECT_FALSE(sheet.canApply());
    two->setChanged(true);
    two->setChanged(true);  // no second notification for the same state
    EXPECT_TRUE(sheet.canApply());
    log.clear();
    sheet.apply();
    EXPECT_EQ(log, Log{"P2:ApplyChanges"});
    EXPECT_FALSE(two->changed());
    EXPECT_FALSE(sheet.canApply());
    // Two notifications in all: true from the first setChanged, and false when apply clears the
    // flag.
    EXPECT_EQ(flags,
              (std::vector<std::pair<PropertyPage*, bool>>{{two.get(), true}, {two.get(), false}}));
}

TEST(PropertyPageChangedFlag, AFailingApplyKeepsThePageChanged) {
    Log log;
    PropertyPageSite sheet;
    auto one = std::make_shared<LoggingPage>("P1", log);
    auto two = std::make_shared<LoggingPage>("P2", log);
    sheet.addPage(one);
    sheet.addPage(two);
    one->failApply = true;
    one->setChanged(true);
    two->setChanged(true);
    log.clear();
    EXPECT_THROW(sheet.apply(), AutomationError);
    // The pages apply in the order they were added, and the error from P1 ends the run before P2
    // is reached, so both flags stay set.
    EXPECT_EQ(log, Log{"P1:ApplyChanges"});
    EXPECT_TRUE(one->changed());
    EXPECT_TRUE(two->changed());
}

TEST(PropertyPageSelection, EmptyWithoutASheetOrASelection) {
    Log log;
    auto page = std::make_shared<LoggingPage>("P", log);
    EXPECT_TRUE(page->selectedControls().empty());
    EXPECT_EQ(page->firstSelectedControl(), nullptr);
    PropertyPageSite sheet;
    sheet.addPage(page);
    EXPECT_EQ(page->firstSelectedControl(), nullptr);
    PropertyPageSite other;
    // The first sheet is still alive and holds the page, so the second one must refuse it.
    EXPECT_THROW(other.addPage(page), AutomationError);  // one sheet at a time
    EXPECT_THROW(other.addPage(nullptr), AutomationError);
}

}  // namespace
