// The about box: its texts composed from the application information, its layout, and the modal
// show that ShowAbout runs through the container's presenter.

#include <gtest/gtest.h>

#include "controls/ZtRowlane.h"
#include "pages/frmAbout.h"
#include "platform/automation/ErrorCodes.h"
#include "tests/support/ErrorNumber.h"

using namespace zt;
using zt::test::errorOf;

namespace {

TEST(AboutBox, TextsComeFromTheApplicationInformation) {
    // The three numbers are joined by points without padding, so 1, 1 and 82 give "Version
    // 1.1.82". Empty information leaves the fixed words with their trailing space, as in "About ".
    struct Row {
        const char* name;
        AppInfo info;
        const char16_t* caption;
        const char16_t* version;
        const char16_t* copyright;
    } rows[] = {
        {"minor number not padded",
         {u"Title", u"Product", 1, 1, 82, u"2026 Someone"},
         u"About Title",
         u"Version 1.1.82",
         u"Copyright \u00A9 2026 Someone"},
        {"empty copyright keeps prefix, sign and space",
         {u"", u"Продукт", 12, 0, 7, u""},
         u"About ",
         u"Version 12.0.7",
         u"Copyright \u00A9 "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        frmAbout box(row.info, {});
        EXPECT_EQ(box.caption(), row.caption);
        EXPECT_EQ(box.lblVersion->caption(), row.version);
        EXPECT_EQ(box.lblTitle->caption(), row.info.productName);
        EXPECT_EQ(box.lblCopyRights->caption(), row.copyright);
    }
}

TEST(AboutBox, IsAFixedDialogWhoseOkButtonIsDefaultAndCancel) {
    frmAbout box({u"T", u"P", 1, 1, 82, u""}, {});
    EXPECT_EQ(box.extent(), (Extent{2340, 1935, 5400, 1365}));
    EXPECT_EQ(box.properties().readInt32(u"BorderStyle"), 3);
    // One button answers both keys, which is why the show test below can close the box with Enter
    // or with Escape.
    EXPECT_TRUE(box.cmdOK->isDefault());
    EXPECT_TRUE(box.cmdOK->isCancel());
    EXPECT_EQ(box.find(u"Image1")->extent(), (Extent{60, 210, 600, 600}));
    EXPECT_TRUE(box.Image1->stretch());
}

// A presenter that records what the box shows and closes it with one key.
struct KeyPresenter {
    bool enter;
    std::vector<Text> seen;
    bool unloaded = false;
    void operator()(Form& form) {
        // The handler captures this, so the presenter must stay at one address until the box has
        // unloaded.
        form.onUnload = [this] { unloaded = true; };
        seen = {form.caption(), form.find(u"lblTitle")->objectAs<Label>()->caption(),
                form.find(u"lblVersion")->objectAs<Label>()->caption(),
                form.find(u"lblCopyRights")->objectAs<Label>()->caption()};
        EXPECT_TRUE(form.find(u"Image1")->objectAs<Image>()->hasPicture());
        EXPECT_TRUE(enter ? form.pressEnter() : form.pressEscape());
    }
};

TEST(AboutBox, ShowAboutShowsTheLibrarysBoxModallyUntilEnterOrEscape) {
    auto control = ZtRowlane::create();
    const AppInfo info = appInfo(u"ZtADOControls");
    EXPECT_EQ(toUtf8(info.versionText()), ZT_PROJECT_VERSION);  // from the build's project version
    for (bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "Escape");
        // Held by shared pointer so that the lambda works on this very object; a copied presenter
        // would leave seen and unloaded here untouched. Each key gets a new one, so nothing
        // carries over from the Enter pass.
        auto presenter = std::make_shared<KeyPresenter>(KeyPresenter{enter, {}});
        // The presenter is shared by all forms, so the previous one is kept and put back before
        // the checks.
        auto previous = Form::setModalPresenter([presenter](Form& f) { (*presenter)(f); });
        // Late-bound through the standard about-box identifier, as a design environment calls it.
        Args none;
        control->invoke(kDispidAboutBox, InvokeKind::Method, none);
        Form::setModalPresenter(std::move(previous));
        EXPECT_TRUE(presenter->unloaded);
        EXPECT_EQ(presenter->seen, (std::vector<Text>{u"About " + info.title, info.productName,
                                                      u"Version " + info.versionText(),
                                                      u"Copyright \u00A9 " + info.legalCopyright}));
    }
}

TEST(AboutBox, WithoutAWindowSystemShowAboutIsAClearError) {
    // With no presenter set, a modal show has nothing to run it and must raise an error instead of
    // returning.
    auto previous = Form::setModalPresenter(nullptr);
    auto control = ZtRowlane::create();
    try {
        control->ShowAbout();
        // ADD_FAILURE lets the test carry on, where FAIL would return at once and skip putting the
        // presenter back.
        ADD_FAILURE() << "ShowAbout returned";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kInvalidCall);
        // The description has to name the form that could not be shown.
        EXPECT_NE(e.description().find(u"frmAbout"), Text::npos);
    }
    Form::setModalPresenter(std::move(previous));
}

}  // namespace
