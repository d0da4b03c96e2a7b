/*
 * Loads the form, forwards its button's click to a callback, and feeds a small in-memory record
 * set to a control on it. The controls are looked up by name at each use, so the form file must
 * keep the names used here. The window is made on the first call to window() and is built on the
 * loaded form. Form_Load can run with or without it.
 */
#include "harness/frmTest.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/CommandButton.h"
#include "platform/container/FormFile.h"
#include "platform/desktop/FormWindow.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/Recordset.h"

namespace zt {

namespace {

// A missing name and a control of another type end in the same error, so callers never get a null
// pointer.
template <class T>
std::shared_ptr<T> controlOf(Form& form, TextView name) {
    ControlSite* site = form.find(name);
    auto object = site ? site->objectAs<T>() : nullptr;
    if (!object)
        raiseError(err::kNoObject, u"Trialbed",
                   u"The form has no control " + Text(name) + u" of the expected kind");
    return object;
}

struct Country {
    int16_t icon;
    const char16_t* toolTip;
    const char16_t* data;
    const char16_t* people;  // given as text, stored by the record source as a whole number
    int16_t peopleIcon;
};

constexpr Country kCountries[] = {
    {1, u"Canada", u"Canada", u"1234", 5},
    {2, u"Germany", u"Germany", u"4567", 6},
    {3, u"France", u"France", u"7890", 7},
    {4, u"Japan", u"Japan", u"1234", 8},
};

}  // namespace

frmTest::frmTest(const std::filesystem::path& formFile) : form_(loadForm(formFile, UserMode::Run)) {
    auto exit = controlOf<CommandButton>(*form_, u"Command1");
    // The handler holds this, which is why the object must not be copied or moved. onExit is
    // looked up at click time, so it may be set after construction, and an empty one is skipped.
    exitClick_ = exit->events()->connect([this](const Event& e) {
        if (e.dispid == CommandButton::kDispidClick && onExit) onExit();
    });
}

frmTest::~frmTest() {
    // The window refers to the form's controls: it goes first.
    window_.reset();
}

FormWindow& frmTest::window() {
    if (!window_) window_ = std::make_unique<FormWindow>(*form_);
    return *window_;
}

ListView& frmTest::ListView1() const { return *controlOf<ListView>(*form_, u"ListView1"); }

ObjectRef frmTest::ZtRowlane1() const { return controlOf<Object>(*form_, u"ZtRowlane1"); }

void frmTest::Form_Load() {
    m_rs = Recordset::create();
    // The fields are appended before open, and the names set in the loop below must match them.
    auto fields = m_rs->fields();
    fields->append(u"fIcon", fieldtype::kInteger);
    fields->append(u"fToolTip", fieldtype::kBSTR);
    fields->append(u"fData", fieldtype::kBSTR);
    fields->append(u"fPeople", fieldtype::kInteger);
    fields->append(u"fPIcon", fieldtype::kInteger);
    m_rs->open();
    // Each AddNew stores the record before it; the last one stays pending for the control.
    for (const Country& c : kCountries) {
        m_rs->addNew();
        fields->item(u"fIcon")->setValue(Variant(c.icon));
        fields->item(u"fToolTip")->setValue(Variant(c.toolTip));
        fields->item(u"fData")->setValue(Variant(c.data));
        fields->item(u"fPeople")->setValue(Variant(c.people));
        fields->item(u"fPIcon")->setValue(Variant(c.peopleIcon));
    }
    Args args{Variant(m_rs)};
    // Set hands the record set over as an object reference, where Let would assign a value.
    ZtRowlane1()->invoke(kDispidRecordSource, InvokeKind::Set, args);
}

}  // namespace zt
