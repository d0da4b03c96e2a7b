#pragma once
#pragma GCC visibility push(default)
// The site of one control on a form: what the container tells the control (ambient user mode,
// the parent form's controls, its extender Name, its size) and what the control tells the
// container (property changes, its own size). A site lives exactly as long as its control sits
// on the form; a control must drop its pointer when siteChanged(nullptr) arrives.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/automation/Object.h"
#include "platform/container/PropertyBag.h"

namespace zt {

class Form;
class HostedControl;
class PictureFile;

// Sizes and positions are in twips: 15 twips per pixel (1440 per inch at 96 dots per inch).
inline constexpr int32_t kTwipsPerPixel = 15;
constexpr int32_t pixelsToTwips(int32_t pixels) { return pixels * kTwipsPerPixel; }
// Rounded to the nearest pixel, halves away from zero.
constexpr int32_t twipsToPixels(int32_t twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

// Where a control sits on its form and how large it is, in twips.
struct Extent {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

class ControlSite {
  public:
    ControlSite(Form& form, ObjectRef object, Text name, Text typeName, Extent extent);
    ControlSite(const ControlSite&) = delete;
    ControlSite& operator=(const ControlSite&) = delete;

    Form& form() const { return form_; }
    // The extender Name; several controls of a form may share one (a control array).
    const Text& name() const { return name_; }
    // Renaming also renames a list view's own extender Name.
    void setName(Text name);
    // The control's type name as the container reports it ("ListView", "CommandButton",
    // "ZtRowlane"); normally the object's typeName().
    const Text& typeName() const { return typeName_; }
    const ObjectRef& object() const { return object_; }
    template <class T>
    std::shared_ptr<T> objectAs() const {
        return std::dynamic_pointer_cast<T>(object_);
    }
    // The programmatic identifier the control was created under; "" when it was placed as an
    // object. The form writer names the block by it (else by the object's progId()).
    const Text& progId() const { return progId_; }
    void setProgId(Text progId) { progId_ = std::move(progId); }
    // The life-cycle interface of the control, or null for an object that does not take part.
    HostedControl* control() const { return control_; }
    // 0-based position among the form's controls.
    size_t index() const;

    // Ambient user mode: true while the host runs, false at design time.
    bool ambientUserMode() const;

    // The parent form's controls, by 0-based index in the form's order (this control included).
    // An index outside 0 .. count - 1 is error 9.
    size_t parentControlCount() const;
    ControlSite& parentControl(size_t index) const;

    // Size and position in twips. The setters only record the new values (a control setting its
    // own size inside resize() does not get resize() again); Form::resizeControl is the
    // container's resize, which records and then calls resize(). Negative sizes are error 380.
    const Extent& extent() const { return extent_; }
    int32_t left() const { return extent_.left; }
    int32_t top() const { return extent_.top; }
    int32_t width() const { return extent_.width; }
    int32_t height() const { return extent_.height; }
    void setLeft(int32_t twips) { extent_.left = twips; }
    void setTop(int32_t twips) { extent_.top = twips; }
    void setWidth(int32_t twips);
    void setHeight(int32_t twips);

    // The frame that holds the control, or null when it sits on the form itself. Left and Top
    // are relative to the container's top-left corner. A container must be a control of the same
    // form whose control isContainer(), and not the control itself or one it holds (error 5).
    ControlSite* container() const { return container_; }
    void setContainer(ControlSite* container);
    // The place on the form: Left and Top with every container's position added.
    Extent formExtent() const;
    // Shown on the form: the control's own Visible and that of every container that holds it.
    bool shown() const;

    // The control's stored properties: what the form file held for it, replaced by what the
    // control wrote each time the form is saved.
    PropertyBag& properties() { return properties_; }
    const PropertyBag& properties() const { return properties_; }

    // Picture files the form reader loaded into this control (the pictures of an image list);
    // the form writer refers to the same files again for pictures that still match them.
    std::vector<std::shared_ptr<PictureFile>>& pictureFiles() { return pictureFiles_; }
    const std::vector<std::shared_ptr<PictureFile>>& pictureFiles() const { return pictureFiles_; }

    // The property-changed notification: the control tells its container that a persisted
    // property changed. The names are kept in order of arrival (for the property browser and for
    // tests) and handed to the form's onPropertyChanged callback; the form becomes dirty. Only the
    // recent names are kept (at least the last kKeptChangedProperties), so a form that lives
    // long does not grow with every change.
    static constexpr size_t kKeptChangedProperties = 256;
    void propertyChanged(TextView propertyName);
    const std::vector<Text>& changedProperties() const { return changed_; }
    void clearChangedProperties() { changed_.clear(); }

  private:
    friend class Form;
    Form& form_;
    ObjectRef object_;
    HostedControl* control_;
    Text name_;
    Text typeName_;
    Text progId_;
    std::vector<std::shared_ptr<PictureFile>> pictureFiles_;
    Extent extent_;
    ControlSite* container_ = nullptr;
    size_t held_ = 0;  // sites whose container_ is this one
    PropertyBag properties_;
    std::vector<Text> changed_;
};

}  // namespace zt

#pragma GCC visibility pop
