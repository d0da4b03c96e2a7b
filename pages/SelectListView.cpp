/*
 * Builds a property page in its constructor and moves nine property values between the control and
 * the form by late-bound name. The name given to each layout helper also forms the names and
 * captions of the boxes it places, and the same spelling recurs in the load and apply routines, so
 * a new property needs an entry in all three places. The edit handlers only raise the changed
 * flag; values reach the control when applyChanges runs.
 */
#include "pages/SelectListView.h"

#include "platform/automation/Conversions.h"
#include "platform/container/CheckBox.h"
#include "platform/container/Label.h"
#include "platform/container/TextBox.h"

namespace zt {

namespace {

// The property sheet creates the page by the name the control lists it under.
const PropertyPageRegistration kRegistration(u"SelectListView",
                                             [] { return SelectListView::create(); });

// Both columns share these sizes: the left one spans 90 to 2790 and the right one 3000 to 5700,
// which fits inside the page width of 5925.
constexpr int32_t kTextWidth = 2700, kTextHeight = 330, kLabelHeight = 240, kCheckHeight = 285;
}  // namespace

SelectListView::SelectListView()
    : PageForm(u"SelectListView", u"Select field behavior", kWidth, kHeight) {
    // Given KeyFieldName, this makes lblKeyFieldName, captioned "KeyFieldName:", and
    // txtKeyFieldName; the label ends at 120 + 240 = 360, just above its box at 370.
    auto field = [&](std::shared_ptr<Label>& label, std::shared_ptr<TextBox>& box,
                     const char16_t* name, int32_t left, int32_t labelTop, int32_t boxTop) {
        label = place<Label>(Text(u"lbl") + name, {left, labelTop, kTextWidth, kLabelHeight});
        label->setCaption(Text(name) + u":");
        box = place<TextBox>(Text(u"txt") + name, {left, boxTop, kTextWidth, kTextHeight});
        // The handler captures only this, since it also runs after the constructor has returned,
        // when the references held by the enclosing lambda are gone.
        on(box, ctl::kChange, [this](Args&) { setChanged(true); });
    };
    auto check = [&](std::shared_ptr<CheckBox>& box, const char16_t* name, int32_t left,
                     int32_t top) {
        box = place<CheckBox>(Text(u"chk") + name, {left, top, kTextWidth, kCheckHeight});
        box->setCaption(name);
        on(box, ctl::kClick, [this](Args&) { setChanged(true); });
    };
    field(lblKeyFieldName, txtKeyFieldName, u"KeyFieldName", 90, 120, 370);
    field(lblToolTipFieldName, txtToolTipFieldName, u"ToolTipFieldName", 90, 795, 1050);
    field(lblCheckFieldName, txtCheckFieldName, u"CheckFieldName", 90, 1455, 1695);
    field(lblIconFieldName, txtIconFieldName, u"IconFieldName", 90, 2130, 2370);
    field(lblNullValue, txtNullValue, u"NullValue", 90, 2775, 3015);
    check(chkRemoveUserField, u"RemoveUserField", 3000, 390);
    check(chkUseGraphicOrderArrow, u"UseGraphicOrderArrow", 3000, 770);
    field(lblFilterCondition, txtFilterCondition, u"FilterCondition", 3000, 1470, 1695);
    field(lblBoldCondition, txtBoldCondition, u"BoldCondition", 3000, 2115, 2370);
}

SelectListView::~SelectListView() = default;

void SelectListView::selectionChanged() {
    // A True property checks its box (1), False clears it (0).
    auto flag = [&](TextView property) {
        return toBool(get(property)) ? CheckBox::kChecked : CheckBox::kUnchecked;
    };
    txtBoldCondition->setText(plainText(get(u"BoldCondition")));
    txtFilterCondition->setText(plainText(get(u"FilterCondition")));
    txtNullValue->setText(plainText(get(u"NullValue")));
    chkUseGraphicOrderArrow->setValue(flag(u"UseGraphicOrderArrow"));
    txtIconFieldName->setText(plainText(get(u"IconFieldName")));
    chkRemoveUserField->setValue(flag(u"RemoveUserField"));
    txtCheckFieldName->setText(plainText(get(u"CheckFieldName")));
    txtToolTipFieldName->setText(plainText(get(u"ToolTipFieldName")));
    txtKeyFieldName->setText(plainText(get(u"KeyFieldName")));
}

// Nothing here catches an error, so if one assignment throws, the properties before it keep their
// new values and those after it are not written.
void SelectListView::applyChanges() {
    let(u"BoldCondition", txtBoldCondition->text());
    let(u"FilterCondition", txtFilterCondition->text());
    let(u"NullValue", txtNullValue->text());
    let(u"CheckFieldName", txtCheckFieldName->text());
    let(u"ToolTipFieldName", txtToolTipFieldName->text());
    let(u"KeyFieldName", txtKeyFieldName->text());
    let(u"RemoveUserField", chkRemoveUserField->value() == CheckBox::kChecked);
    let(u"IconFieldName", txtIconFieldName->text());
    let(u"UseGraphicOrderArrow", chkUseGraphicOrderArrow->value() == CheckBox::kChecked);
}

}  // namespace zt
