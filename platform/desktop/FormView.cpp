/*
 * Builds one child widget for each control of a form that shows something and puts it where the
 * control's site says. The constructor does this in passes: it makes the widgets, moves each into
 * its container's widget, stacks them in form order, then sizes the view. widgets_, the site and
 * widget pairs in form order, is what the lookups, the refresh, the size calculation and the
 * destructor work from. Qt's parent-child tree owns the widgets; the pairs are plain pointers.
 */
#include "platform/desktop/FormView.h"

#include "platform/container/CheckBox.h"
#include "platform/container/ComboBox.h"
#include "platform/container/CommandButton.h"
#include "platform/container/Form.h"
#include "platform/container/Frame.h"
#include "platform/container/HScrollBar.h"
#include "platform/container/HostedControl.h"
#include "platform/container/Image.h"
#include "platform/container/Label.h"
#include "platform/container/TextBox.h"
#include "platform/desktop/ControlWidgets.h"
#include "platform/desktop/FormControlWidgets.h"
#include "platform/desktop/ListViewWidget.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListView.h"

namespace zt {

namespace {

// Each edge is converted by itself at 15 twips a pixel: left 1500 and width 1200 give x 100 and 80
// pixels wide.
QRect pixelsOf(const Extent& e) {
    return QRect(twipsToPixels(e.left), twipsToPixels(e.top), twipsToPixels(e.width),
                 twipsToPixels(e.height));
}

}  // namespace

FormView::FormView(Form& form, QWidget* parent, std::function<bool(int16_t)> dialogKey)
    : QWidget(parent), form_(form), dialogKey_(std::move(dialogKey)) {
    // Frames first get their widgets like every control; then every widget moves into the
    // widget of its container, so a frame may even come after what it holds.
    for (size_t i = 0; i < form.controlCount(); ++i) {
        ControlSite& site = form.control(i);
        // A null result (an image list) gets no entry, so the loops over widgets_ need no null
        // check.
        if (QWidget* w = makeWidget(site, this)) widgets_.emplace_back(&site, w);
    }
    for (const auto& [site, w] : widgets_) {
        QWidget* holder = this;
        // If the container has no widget here, holder stays the view itself.
        if (const ControlSite* c = site->container())
            for (const auto& [other, ow] : widgets_)
                if (other == c) holder = ow;
        // Read before setParent, which can hide a widget by itself; a widget that was hidden on
        // purpose must stay hidden, and the others need the show() below.
        bool hidden = w->isHidden();
        if (holder != this) w->setParent(holder);
        w->setGeometry(pixelsOf(site->extent()));
        if (!hidden) w->show();
    }
    // Later controls lie above earlier ones.
    for (const auto& [site, w] : widgets_) w->raise();
    // Has to come after the geometry is set, because formSize may measure the widgets.
    resize(formSize());
}

// The callbacks hold raw widget pointers, and QWidget's destructor deletes the widgets only after
// this body, so the callbacks are cleared first.
FormView::~FormView() {
    // The widgets go with the view; the controls stay with their form.
    for (const auto& [site, w] : widgets_)
        if (site->control()) site->control()->onViewChanged = nullptr;
}

QSize FormView::formSize() const {
    const Extent& e = form_.extent();
    if (e.width > 0 && e.height > 0) return {twipsToPixels(e.width), twipsToPixels(e.height)};
    QRect bounds;
    // Widgets inside a frame are left out, since their geometry is relative to the frame and not
    // to the view.
    for (const auto& [site, w] : widgets_)
        if (!site->container()) bounds = bounds.united(w->geometry());
    // QRect::right() is left + width - 1, hence the + 1. A single control at x 10, 100 wide, has
    // right 109 and needs 110, which the minimum raises to 120.
    return {std::max(bounds.right() + 1, 120), std::max(bounds.bottom() + 1, 80)};
}

QWidget* FormView::makeWidget(ControlSite& site, QWidget* parent) {
    const ObjectRef& object = site.object();
    if (auto list = std::dynamic_pointer_cast<ListView>(object)) {
        auto* w = new ListViewWidget(list, parent);
        // Reads dialogKey_ when the key is pressed; without a handler the answer is false.
        w->dialogKeyHandler = [this](int16_t key) { return dialogKey_ && dialogKey_(key); };
        return w;
    }
    if (auto button = std::dynamic_pointer_cast<CommandButton>(object)) {
        auto* w = new CommandButtonWidget(button, parent);
        button->onViewChanged = [w] { w->refresh(); };
        return w;
    }
    if (auto label = std::dynamic_pointer_cast<Label>(object)) {
        auto* w = new LabelWidget(label, parent);
        label->onViewChanged = [w] { w->refresh(); };
        return w;
    }
    // From here on no callback is set, because these widgets follow their control by themselves.
    if (auto box = std::dynamic_pointer_cast<TextBox>(object))
        return new TextBoxWidget(box, parent);
    if (auto combo = std::dynamic_pointer_cast<ComboBox>(object))
        return new ComboBoxWidget(combo, parent);
    if (auto check = std::dynamic_pointer_cast<CheckBox>(object))
        return new CheckBoxWidget(check, parent);
    if (auto bar = std::dynamic_pointer_cast<HScrollBar>(object))
        return new HScrollBarWidget(bar, parent);
    if (auto frame = std::dynamic_pointer_cast<Frame>(object))
        return new FrameWidget(frame, parent);
    if (auto image = std::dynamic_pointer_cast<Image>(object))
        return new ImageWidget(image, parent);
    if (std::dynamic_pointer_cast<ImageList>(object)) return nullptr;
    // A site without a control gets a panel with an empty picture.
    return new ControlPanelWidget(
        parent, site.control() ? site.control()->facePicture() : std::vector<uint8_t>());
}

QWidget* FormView::controlWidget(TextView name) const {
    for (const auto& [site, w] : widgets_)
        if (equalsNoCase(site->name(), name)) return w;
    return nullptr;
}

ListViewWidget* FormView::listViewWidget(TextView name) const {
    // qobject_cast passes null through, so a missing control and one of another class both give
    // null.
    return qobject_cast<ListViewWidget*>(controlWidget(name));
}

CommandButtonWidget* FormView::commandButtonWidget(TextView name) const {
    return qobject_cast<CommandButtonWidget*>(controlWidget(name));
}

void FormView::refreshControls() {
    for (const auto& [site, w] : widgets_) {
        // A cast to the wrong class gives null, so list views and plain panels simply pass through
        // untouched.
        if (auto* b = qobject_cast<CommandButtonWidget*>(w)) b->refresh();
        if (auto* l = qobject_cast<LabelWidget*>(w)) l->refresh();
        if (auto* t = qobject_cast<TextBoxWidget*>(w)) t->refresh();
        if (auto* c = qobject_cast<ComboBoxWidget*>(w)) c->refresh();
        if (auto* k = qobject_cast<CheckBoxWidget*>(w)) k->refresh();
        if (auto* s = qobject_cast<HScrollBarWidget*>(w)) s->refresh();
        if (auto* f = qobject_cast<FrameWidget*>(w)) f->refresh();
        if (auto* i = qobject_cast<ImageWidget*>(w)) i->refresh();
    }
}

}  // namespace zt
