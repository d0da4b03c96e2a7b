#pragma once
#pragma GCC visibility push(default)
// A form: a window's worth of controls in order, each on its own ControlSite, with the ambient
// user mode (design time or run time) its controls see. The form drives the life cycle of its
// hosted controls (HostedControl.h):
//
//   addControl      create (or take) the object, give it its site, then initProperties() for a
//                   new control or readProperties(bag) for a stored one, then resize()
//   resizeControl   record the container's size, then resize()
//   save            writeProperties() of every control in order, each into a fresh bag that
//                   becomes the site's stored properties
//   removeControl / destroy
//                   terminate(), then siteChanged(nullptr), then the reference is dropped;
//                   destroy() removes every control, last first, and runs from the destructor
//
// Forms are toolkit-free; the desktop layer shows them. Showing a form modally goes through a
// presenter the desktop layer installs (setModalPresenter); without one, showModal() is error 5,
// so a program without a window system fails plainly instead of returning as if shown.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/automation/EventSource.h"
#include "platform/container/ControlSite.h"
#include "platform/container/PropertyBag.h"

namespace zt {

enum class UserMode { Design, Run };

// What the form reader keeps of a form file for writing the form back (FormFile.h).
struct FormFileLayout;

class Form {
  public:
    explicit Form(Text name = u"Form1", UserMode mode = UserMode::Run);
    virtual ~Form();  // forms made in code (frmAbout) derive from Form
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const Text& name() const { return name_; }
    void setName(Text name) { name_ = std::move(name); }
    const Text& caption() const { return caption_; }
    void setCaption(Text caption) { caption_ = std::move(caption); }
    // Client area and placement in twips (zero: where the window system puts new windows).
    const Extent& extent() const { return extent_; }
    void setExtent(Extent e) { extent_ = e; }
    int32_t width() const { return extent_.width; }
    int32_t height() const { return extent_.height; }
    // Form-level settings that the container stores but does not interpret (BorderStyle,
    // ShowInTaskbar, ...): the desktop layer reads them when it builds the window.
    PropertyBag& properties() { return properties_; }
    const PropertyBag& properties() const { return properties_; }

    UserMode userMode() const { return mode_; }
    void setUserMode(UserMode mode) { mode_ = mode; }
    bool isRunTime() const { return mode_ == UserMode::Run; }

    // The controls in order; index is 0-based (error 9 outside 0 .. count - 1).
    size_t controlCount() const { return sites_.size(); }
    ControlSite& control(size_t index) const;
    // The first control with this Name (without regard to case), or null.
    ControlSite* find(TextView name) const;
    size_t indexOf(const ControlSite& site) const;

    // Places an object on the form and runs the first half of its life cycle (see above). With
    // stored == null the control is new and gets initProperties(); otherwise it reads *stored,
    // which also becomes the site's properties. typeName empty: the object's typeName().
    // A null object is error 91. If initialising or reading fails, the control is terminated
    // and removed again, the form is as before, and the error reaches the caller.
    ControlSite& addControl(ObjectRef object, Text name, const PropertyBag* stored = nullptr,
                            Extent extent = {}, Text typeName = {});
    // The same, creating the object by programmatic identifier (ControlFactory.h; error 429
    // when no class is known under it).
    ControlSite& addControl(TextView progId, Text name, const PropertyBag* stored = nullptr,
                            Extent extent = {});

    // A new control of class T (T::create()) placed as new (initProperties) at extent, inside
    // container when given; returns the typed object. How forms built in code declare their
    // controls:
    //     auto txtName = form.add<TextBox>(u"txtName", {1320, 630, 3885, 315}, grColumns);
    template <class T>
    std::shared_ptr<T> add(Text name, Extent extent = {}, ControlSite* container = nullptr) {
        std::shared_ptr<T> object = T::create();
        ControlSite& site = addControl(object, std::move(name), nullptr, extent);
        if (container) site.setContainer(container);
        return object;
    }
    // The site of a control object on this form, or null.
    ControlSite* siteOf(const Object& object) const;

    // The form's own code: runs handler at every event `dispid` of a control of the form (or any
    // object with events), after the sinks connected before it. The handler gets the event's
    // arguments and may write back into those passed by reference. Handlers stay connected until
    // the form is destroyed. An object without events is error 5.
    void on(const ObjectRef& source, int32_t dispid, std::function<void(Args&)> handler);

    // The container resizes a control: records width and height (twips), then resize().
    void resizeControl(ControlSite& site, int32_t width, int32_t height);
    // Writes every control's properties (in order) into fresh bags, which become the sites'
    // properties. If a control fails, the sites written before it keep their new bags, the
    // failing one and those after it keep their old ones, and the error reaches the caller.
    void save();
    // Takes one control off the form (terminate, detach, release), and first the controls it holds
    // when it is a frame. The site is gone afterwards.
    void removeControl(ControlSite& site);
    // Removes every control, last first. Idempotent; also run by the destructor, where a
    // control's failure to terminate is swallowed (a destructor must not throw).
    void destroy();

    // The form file the form was read from, which the form writer follows so that writing the
    // form back changes only what changed (FormFile.h); null for a form made in code.
    const std::shared_ptr<const FormFileLayout>& fileLayout() const { return layout_; }
    void setFileLayout(std::shared_ptr<const FormFileLayout> layout) {
        layout_ = std::move(layout);
    }

    // Called after a control's site notifies a property change.
    std::function<void(ControlSite&, TextView propertyName)> onPropertyChanged;
    // True once any control notified a change since the form was loaded or last saved.
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

    // Modal forms. The presenter shows the form and returns when it is closed (unload()).
    using ModalPresenter = std::function<void(Form&)>;
    // Installs the presenter for every form; returns the previous one (null: none).
    static ModalPresenter setModalPresenter(ModalPresenter presenter);
    // Shows this form modally: error 5 when no presenter is installed or the form is shown
    // already. The presenter's error reaches the caller; the form is no longer shown after.
    void showModal();
    bool isShownModally() const { return shownModally_; }
    // Ends a modal show: calls onUnload (the presenter installs it to close its window). Safe to
    // call from a control's event handler; the controls stay on the form until destroy().
    void unload();
    std::function<void()> onUnload;

    // Keyboard defaults of a dialog: Enter clicks the enabled default command button, Escape
    // the enabled cancel button (the first such, in order). Returns false when there is none.
    bool pressEnter();
    bool pressEscape();

  private:
    friend class ControlSite;
    void notifyChanged(ControlSite& site, TextView propertyName);
    ControlSite& place(ObjectRef object, Text name, const PropertyBag* stored, Extent extent,
                       Text typeName);
    void detach(size_t index, bool swallowErrors);
    void renamed(ControlSite& site, TextView oldName);
    void unindex(ControlSite& site, TextView name);

    Text name_;
    Text caption_;
    Extent extent_;
    PropertyBag properties_;
    std::shared_ptr<const FormFileLayout> layout_;
    UserMode mode_;
    std::vector<std::unique_ptr<ControlSite>> sites_;
    // Upper-cased Name -> the sites of that name, in form order (find() takes the first).
    std::unordered_map<Text, std::vector<ControlSite*>> byName_;
    std::vector<EventConnection> handlers_;
    bool dirty_ = false;
    bool shownModally_ = false;
};

// Forms a library makes in code (an about box), created by class name so that code which may
// not see the library's form classes can still show them. Names are matched without regard to
// case; a null creator removes the class.
using FormCreator = std::function<std::unique_ptr<Form>()>;
void registerFormClass(TextView name, FormCreator creator);
// A new form of the class; an unknown name is error 429 naming it.
std::unique_ptr<Form> createForm(TextView name);

// Registers a form class for the lifetime of the object (a static object beside the form, so
// that a library that is unloaded takes its forms along).
class FormClassRegistration {
  public:
    FormClassRegistration(Text name, FormCreator creator);
    ~FormClassRegistration();
    FormClassRegistration(const FormClassRegistration&) = delete;
    FormClassRegistration& operator=(const FormClassRegistration&) = delete;

  private:
    Text name_;
};

}  // namespace zt

#pragma GCC visibility pop
