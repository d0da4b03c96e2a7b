#pragma once
#pragma GCC visibility push(default)
// A property page: one tab of a property sheet that edits the controls selected at design time.
// The sheet (PropertyPageSite) raises the page events by calling the virtual members:
//
//   initialize()         the page was created and added to a sheet
//   selectionChanged()   the sheet's selected controls changed (also once after initialize when
//                        the sheet has a selection already); pages load their fields here
//   paint()              the page is (re)drawn
//   applyChanges()       the user applies a page whose changed flag is set
//   terminate()          the sheet closes or drops the page
//
// The page's changed flag is the page's own: setting it tells the sheet to offer Apply.
//
// A page is a form of its own: its controls sit on form() (run-time user mode), whose extent is
// the page's size in twips and whose caption is the tab's caption. A page declares its controls
// and its handlers in its constructor, the way a form's code does:
//
//     class SelectListView : public PropertyPage {
//       public:
//         SelectListView() : PropertyPage(u"SelectListView", u"Select field behavior", 5925, 3495)
//         {
//             txtNullValue = form().add<TextBox>(u"txtNullValue", {90, 3015, 2700, 330});
//             form().on(txtNullValue, ctl::kChange, [this](Args&) { setChanged(true); });
//         }
//         void selectionChanged() override { ... firstSelectedControl() ... }
//         void applyChanges() override { ... }
//         std::shared_ptr<TextBox> txtNullValue;
//     };
//
// Property sheets create pages by class name (registerPropertyPageClass below).

#include <functional>
#include <memory>
#include <vector>

#include "platform/automation/Object.h"
#include "platform/container/Form.h"

namespace zt {

class PropertyPageSite;

class PropertyPage {
  public:
    // name: the page's class name; width and height: its size in twips.
    explicit PropertyPage(Text name = {}, Text caption = {}, int32_t width = 0, int32_t height = 0);
    virtual ~PropertyPage();

    const Text& name() const { return form_->name(); }
    virtual Text caption() const { return form_->caption(); }
    Form& form() const { return *form_; }
    // The page's control of this name (without regard to case), or null.
    ControlSite* control(TextView name) const { return form_->find(name); }

    virtual void initialize() {}
    virtual void selectionChanged() {}
    virtual void paint() {}
    virtual void applyChanges() {}
    virtual void terminate() {}

    // The controls the sheet edits, in selection order (empty while the page is on no sheet).
    const std::vector<ObjectRef>& selectedControls() const;
    // The first selected control, which single-control pages work on; null when none.
    ObjectRef firstSelectedControl() const;

    bool changed() const { return changed_; }
    void setChanged(bool changed);

    PropertyPageSite* site() const { return site_; }

  private:
    friend class PropertyPageSite;
    PropertyPageSite* site_ = nullptr;
    bool changed_ = false;
    std::unique_ptr<Form> form_;
};

using PropertyPageCreator = std::function<std::shared_ptr<PropertyPage>()>;
// Registers (or, with a null creator, removes) the page class a control names in its
// propertyPageNames(); names are matched without regard to case.
void registerPropertyPageClass(TextView name, PropertyPageCreator creator);
// A new page of the class; an unknown name is error 429 naming it.
std::shared_ptr<PropertyPage> createPropertyPage(TextView name);

// Registers a page class for the lifetime of the object (a static object beside the page).
class PropertyPageRegistration {
  public:
    PropertyPageRegistration(Text name, PropertyPageCreator creator);
    ~PropertyPageRegistration();
    PropertyPageRegistration(const PropertyPageRegistration&) = delete;
    PropertyPageRegistration& operator=(const PropertyPageRegistration&) = delete;

  private:
    Text name_;
};

}  // namespace zt

#pragma GCC visibility pop
