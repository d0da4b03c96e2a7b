/*
 * Tests how a Form hosts controls, without any file. Adding a control gives it a site, then has it
 * initialise itself or read a stored bag, then resizes it; saving collects fresh bags, and removal
 * or the form's end terminates the control. A recording control logs these calls so that their
 * order can be compared. Further tests cover what a control sees through its site, creation by
 * class name, modal showing through a replaceable presenter, and the Enter and Escape keys.
 */
#include <gtest/gtest.h>

#include "platform/automation/ErrorCodes.h"
#include "support/ErrorNumber.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/EventSource.h"
#include "platform/container/CommandButton.h"
#include "platform/container/ControlFactory.h"
#include "platform/container/Form.h"
#include "platform/container/Label.h"
#include "platform/listview/ListView.h"
#include "tests/container/RecordingControl.h"

using namespace zt;
using zt::test::CallLog;
using zt::test::RecordingControl;

namespace {

using zt::test::errorOf;

// Controls made by one test share one log, so it shows the order of calls across controls and not
// only within each.
class LifeCycle : public ::testing::Test {
  protected:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<RecordingControl> make() { return std::make_shared<RecordingControl>(log); }
};

// Whether a bag is passed decides between the two paths: A gets "init", B gets "read". In both,
// the site comes first, so the control can already use it, and the resize last.
TEST_F(LifeCycle, ANewControlIsInitialisedAStoredOneReadsItsBag) {
    Form form;
    auto fresh = make();
    auto stored = make();
    PropertyBag bag;
    bag.set(u"title", Text(u"Stored"));
    form.addControl(fresh, u"A");
    form.addControl(stored, u"B", &bag);
    EXPECT_EQ(*log, (CallLog{"A:site", "A:init", "A:resize", "B:site", "B:read", "B:resize"}));
    EXPECT_EQ(fresh->title, u"untitled");
    EXPECT_EQ(stored->title, u"Stored");
    // The bag has no count, so reading it must leave the default.
    EXPECT_EQ(stored->count, 0);
    EXPECT_EQ(form.control(1).properties(), bag);
}

// Saving writes into an empty bag, not over the old one, so a key the control no longer writes
// cannot linger.
TEST_F(LifeCycle, SaveWritesEveryControlInOrderIntoFreshBags) {
    Form form;
    auto a = make();
    form.addControl(a, u"A");
    PropertyBag old;
    old.set(u"Stale", 1);
    form.addControl(make(), u"B", &old);
    // Goes through the setter, which reports the change to the form. That makes the form dirty,
    // which plain assignment to the field would not show here.
    a->setTitle(u"Changed");
    EXPECT_TRUE(form.dirty());
    log->clear();
    form.save();
    EXPECT_EQ(*log, (CallLog{"A:write", "B:write"}));
    EXPECT_EQ(form.control(0).properties().readText(u"Title"), u"Changed");
    EXPECT_TRUE(form.control(1).properties().empty());  // defaults only; the stale key is gone
    EXPECT_FALSE(form.dirty());
}

TEST_F(LifeCycle, DestroyEndsControlsLastFirst) {
    {
        // The inner scope ends the form while the log is still there to be read.
        Form form;
        form.addControl(make(), u"A");
        form.addControl(make(), u"B");
        form.addControl(make(), u"C");
        log->clear();
    }
    // Controls go in reverse order of adding, and each is fully ended before the next begins. Each
    // hears "terminate" while it still has its site and loses the site afterwards.
    EXPECT_EQ(*log, (CallLog{"C:terminate", "C:unsited", "B:terminate", "B:unsited", "A:terminate",
                             "A:unsited"}));
}

// A control that throws while reading must leave no trace: the error reaches the caller, A stays
// as the only control, and the half-placed one is unsited.
TEST_F(LifeCycle, AControlThatFailsToReadIsNotPlaced) {
    Form form;
    form.addControl(make(), u"A");
    auto bad = make();
    bad->failIn = "read";
    PropertyBag bag;
    EXPECT_EQ(errorOf([&] { form.addControl(bad, u"B", &bag); }), err::kInvalidCall);
    EXPECT_EQ(form.controlCount(), 1u);
    // The control outlives the failed call because the test still holds it, so a site pointer left
    // in it would point to a site that is gone.
    EXPECT_EQ(bad->site, nullptr);
    EXPECT_EQ(log->back(), "B:unsited");
}

// Saving is not all or nothing. A comes before the failing B, so its new bag is kept, while B
// keeps its former one; a half-filled bag must not replace it.
TEST_F(LifeCycle, AFailingSaveKeepsTheBagsItDidNotReach) {
    Form form;
    auto a = make();
    auto b = make();
    form.addControl(a, u"A");
    PropertyBag stored;
    stored.set(u"Title", Text(u"Kept"));
    form.addControl(b, u"B", &stored);
    a->title = u"New";
    b->failIn = "write";
    EXPECT_EQ(errorOf([&] { form.save(); }), err::kInvalidCall);
    EXPECT_EQ(form.control(0).properties().readText(u"Title"), u"New");
    EXPECT_EQ(form.control(1).properties(), stored);
}

TEST_F(LifeCycle, RemovingOneControlTerminatesOnlyIt) {
    Form form;
    form.addControl(make(), u"A");
    form.addControl(make(), u"B");
    log->clear();
    form.removeControl(form.control(0));
    EXPECT_EQ(*log, (CallLog{"A:terminate", "A:unsited"}));
    ASSERT_EQ(form.controlCount(), 1u);
    EXPECT_EQ(form.control(0).name(), u"B");
}

// A control learns from its site whether the form runs or is being designed. The answer is a plain
// bool: true for Run, false for Design.
TEST(ControlSiteContract, AmbientUserModeFollowsTheForm) {
    struct Row {
        const char* name;
        UserMode mode;
        bool runTime;
    };
    const Row rows[] = {{"design time", UserMode::Design, false},
                        {"run time", UserMode::Run, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto log = std::make_shared<CallLog>();
        auto control = std::make_shared<RecordingControl>(log);
        Form form(u"frm", row.mode);
        PropertyBag bag;
        form.addControl(control, u"R", &bag);
        EXPECT_EQ(control->sawRunTime, row.runTime);
        EXPECT_EQ(form.control(0).ambientUserMode(), row.runTime);
    }
}

// Through its own site a control can walk over its siblings, itself included. Names need not be
// unique, so the index is what tells the two Twins apart.
TEST(ControlSiteContract, ParentControlsByZeroBasedIndexWithNameAndTypeName) {
    Form form;
    auto log = std::make_shared<CallLog>();
    auto button = CommandButton::create();
    auto first = std::make_shared<RecordingControl>(log);
    auto second = std::make_shared<RecordingControl>(log);
    form.addControl(button, u"Command1");
    form.addControl(first, u"Twin");
    form.addControl(second, u"Twin");
    // A control may be reported under a type name of the container's choosing.
    form.addControl(Label::create(), u"Impostor", nullptr, {}, u"ListView");

    struct Row {
        size_t index;
        const char16_t* name;
        const char16_t* typeName;
        ObjectRef object;
    };
    const Row rows[] = {{0, u"Command1", u"CommandButton", button},
                        {1, u"Twin", u"Recording", first},
                        {2, u"Twin", u"Recording", second},
                        {3, u"Impostor", u"ListView", nullptr}};
    ControlSite& seenFrom = form.control(1);
    ASSERT_EQ(seenFrom.parentControlCount(), 4u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        ControlSite& c = seenFrom.parentControl(row.index);
        EXPECT_EQ(c.name(), row.name);
        EXPECT_EQ(c.typeName(), row.typeName);
        EXPECT_EQ(c.index(), row.index);
        if (row.object) {
            EXPECT_EQ(c.object(), row.object);
        }
    }
    // With four controls the valid indexes are 0 to 3, so 4 is the first to be refused.
    EXPECT_EQ(errorOf([&] { seenFrom.parentControl(4); }), err::kOutOfRange);
    EXPECT_EQ(form.find(u"twin")->object(), ObjectRef(first));  // the first of a shared name
    EXPECT_EQ(form.find(u"Nobody"), nullptr);
}

// A name lookup ignores case and goes by the place in the form, not by when a name was given. b
// becomes a Twin after c did, yet once a is gone b is found, since it stands earlier.
TEST(ControlSiteContract, FindFollowsRenamesAndRemovalsInFormOrder) {
    Form form;
    ControlSite& a = form.addControl(Label::create(), u"Twin");
    ControlSite& b = form.addControl(Label::create(), u"Other");
    ControlSite& c = form.addControl(Label::create(), u"Twin");
    b.setName(u"TWIN");
    EXPECT_EQ(form.find(u"twin"), &a);
    EXPECT_EQ(form.find(u"Other"), nullptr);
    // Only the reference to the removed site ends here; b and c are used further on, so removing
    // one site must not move the others.
    form.removeControl(a);
    EXPECT_EQ(form.find(u"Twin"), &b);  // b stands before c
    c.setName(u"Single");
    form.removeControl(b);
    EXPECT_EQ(form.find(u"twin"), nullptr);
    EXPECT_EQ(form.find(u"SINGLE"), &c);
}

// A control may change its size from within its own resize, and the site must accept that without
// calling resize again.
TEST(ControlSiteContract, SizeInTwipsAndTheContainersResize) {
    // A control that holds itself at 500 x 500 twips whatever the container asks.
    struct Fixed : RecordingControl {
        using RecordingControl::RecordingControl;
        void resize() override {
            RecordingControl::resize();
            site->setWidth(500);
            site->setHeight(500);
        }
    };
    auto log = std::make_shared<CallLog>();
    Form form;
    auto control = std::make_shared<Fixed>(log);
    ControlSite& site = form.addControl(control, u"Z", nullptr, {120, 240, 3000, 2000});
    EXPECT_EQ(site.extent(), (Extent{120, 240, 500, 500}));
    log->clear();
    // Asks for 9000 x 15, but the control sets itself back to 500 x 500. The log below holds a
    // single resize, so the two setters inside it did not start another; if they did, the calls
    // would never end.
    form.resizeControl(site, 9000, 15);
    EXPECT_EQ(*log, CallLog{"Z:resize"});
    EXPECT_EQ(site.width(), 500);
    EXPECT_EQ(site.height(), 500);
    EXPECT_EQ(errorOf([&] { site.setWidth(-1); }), err::kInvalidPropertyValue);
    // One pixel is 15 twips here: 16 x 15 = 240, 500 / 15 is about 33.3 and gives 33, and 22 / 15
    // is about 1.5 but still below it, and gives 1.
    EXPECT_EQ(pixelsToTwips(16), 240);
    EXPECT_EQ(twipsToPixels(500), 33);
    EXPECT_EQ(twipsToPixels(22), 1);
}

// The site keeps a list of changed names and the form passes each change to its callback. Placing
// a control is not a change, so the form is still clean before the first setter runs.
TEST(ControlSiteContract, PropertyChangesAreObservableInOrder) {
    Form form;
    std::vector<std::pair<Text, Text>> heard;
    form.onPropertyChanged = [&](ControlSite& site, TextView name) {
        heard.emplace_back(site.name(), Text(name));
    };
    auto button = CommandButton::create();
    ControlSite& site = form.addControl(button, u"Command1");
    EXPECT_FALSE(form.dirty());
    button->setCaption(u"Exit");
    button->setDefault(true);
    // A late-bound Let has to report the change just as the direct setter does.
    button->invoke(u"Caption", InvokeKind::Let, {Variant(Text(u"Quit"))});
    EXPECT_EQ(site.changedProperties(), (std::vector<Text>{u"Caption", u"Default", u"Caption"}));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1], (std::pair<Text, Text>{u"Command1", u"Default"}));
    EXPECT_TRUE(form.dirty());

    // A control that lives long keeps only its recent names, in order; every change is heard.
    for (int i = 0; i < 10000; ++i) button->setCaption(i % 2 ? u"Exit" : u"Quit");
    button->setDefault(false);
    EXPECT_EQ(heard.size(), 10004u);
    const auto& kept = site.changedProperties();
    EXPECT_GE(kept.size(), ControlSite::kKeptChangedProperties);
    // The bounds leave room to drop old names in batches: the list may grow to twice the limit but
    // is never cut below it.
    EXPECT_LE(kept.size(), 2 * ControlSite::kKeptChangedProperties);
    EXPECT_EQ(kept.back(), u"Default");
    EXPECT_EQ(kept[kept.size() - 2], u"Caption");
}

// Class names are looked up without regard to case, and progId gives back the spelling the caller
// used. Built-in classes answer to such names as well, with or without a library prefix.
TEST(ControlFactoryContract, CreatesByProgrammaticIdentifier) {
    auto log = std::make_shared<CallLog>();
    registerControlClass(u"Test.Recording",
                         [log] { return std::make_shared<RecordingControl>(log); });
    Form form;
    ControlSite& site = form.addControl(u"test.recording", u"R");
    EXPECT_EQ(site.typeName(), u"Recording");
    EXPECT_EQ(site.progId(), u"test.recording");
    EXPECT_EQ(*log, (CallLog{"R:site", "R:init", "R:resize"}));
    EXPECT_EQ(form.addControl(u"CommandButton", u"B").typeName(), u"CommandButton");
    ControlSite& list = form.addControl(u"MSComctlLib.ListView", u"ListView1");
    EXPECT_EQ(list.typeName(), u"ListView");
    // A list view knows the extender Name its site gives it.
    EXPECT_EQ(list.objectAs<ListView>()->name(), u"ListView1");
    list.setName(u"ListView2");
    EXPECT_EQ(list.objectAs<ListView>()->name(), u"ListView2");
    EXPECT_EQ(errorOf([&] { form.addControl(u"No.SuchClass", u"X"); }), err::kCannotCreateObject);
    // The unknown class failed before anything was placed, so only R, B and the list view count.
    EXPECT_EQ(form.controlCount(), 3u);
    registerControlClass(u"Test.Recording", nullptr);
    EXPECT_FALSE(isControlClassRegistered(u"Test.Recording"));
}

class ModalForms : public ::testing::Test {
  protected:
    // The presenter is shared by all forms. The one set below refers to a local of its test, so it
    // must be removed before that local could be used again.
    void TearDown() override { Form::setModalPresenter(nullptr); }
};

TEST_F(ModalForms, WithoutAWindowSystemShowingIsRefused) {
    Form::setModalPresenter(nullptr);
    Form about(u"frmAbout");
    EXPECT_EQ(errorOf([&] { about.showModal(); }), err::kInvalidCall);
    EXPECT_FALSE(about.isShownModally());
}

// Plays a whole modal session: showModal calls the presenter, Enter clicks the default button, its
// handler unloads the form, and onUnload tells the presenter to finish. The form counts as modal
// until the presenter returns.
TEST_F(ModalForms, ThePresenterShowsUntilTheDefaultButtonUnloads) {
    Form about(u"frmAbout");
    auto ok = CommandButton::create();
    about.addControl(ok, u"cmdOK");
    ok->setDefault(true);
    ok->setCancel(true);
    EventConnection c = ok->events()->connect([&](const Event& e) {
        if (e.name == u"Click") about.unload();
    });
    int shown = 0;
    Form::setModalPresenter([&](Form& f) {
        ++shown;
        EXPECT_TRUE(f.isShownModally());
        bool closed = false;
        f.onUnload = [&] { closed = true; };
        // What a window does with the keyboard: Enter, then the form is closed.
        EXPECT_TRUE(f.pressEnter());
        EXPECT_TRUE(closed);
        // The form is unloaded by now, but the presenter is still running, so a second showing is
        // refused.
        EXPECT_EQ(errorOf([&] { f.showModal(); }), err::kInvalidCall);  // not twice at once
    });
    about.showModal();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(about.isShownModally());
}

// The key methods look for a button that is enabled and has the matching role, and return whether
// they found one to click.
TEST(DialogKeys, EnterAndEscapeClickTheEnabledDefaultAndCancelButtons) {
    Form form;
    auto disabledDefault = CommandButton::create();
    auto exit = CommandButton::create();
    auto cancel = CommandButton::create();
    form.addControl(disabledDefault, u"Command0");
    form.addControl(exit, u"Command1");
    form.addControl(cancel, u"Command2");
    disabledDefault->setDefault(true);
    // Command0 stands first and was made the default, but being disabled it must be passed over,
    // so Enter clicks Command1.
    disabledDefault->setEnabled(false);
    exit->setDefault(true);
    cancel->setCancel(true);
    std::vector<Text> clicks;
    auto record = [&](const std::shared_ptr<CommandButton>& b, Text name) {
        return b->events()->connect([&clicks, name](const Event&) { clicks.push_back(name); });
    };
    auto c0 = record(disabledDefault, u"0");
    auto c1 = record(exit, u"1");
    auto c2 = record(cancel, u"2");
    EXPECT_TRUE(form.pressEnter());
    EXPECT_TRUE(form.pressEscape());
    EXPECT_EQ(clicks, (std::vector<Text>{u"1", u"2"}));
    // With no cancel button left, Escape has nothing to click and the form reports the key as
    // unused.
    cancel->setCancel(false);
    EXPECT_FALSE(form.pressEscape());
}

}  // namespace
