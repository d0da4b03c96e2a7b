/*
 * Lets a script open a control's property sheet, turn its pages and press its buttons, and prints
 * forms in place of showing them modally. Script calls arrive through dispatch tables: one table
 * serves every sheet object, while each page object builds its own from the controls on its form.
 * A page object keeps its sheet object and a position, and finds the page anew on each use, so a
 * closed sheet raises an error.
 */
#include "tools/scripthost/SheetObjects.h"

#include <ostream>

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/CheckBox.h"
#include "platform/container/ComboBox.h"
#include "platform/container/CommandButton.h"
#include "platform/container/Frame.h"
#include "platform/container/Label.h"
#include "platform/container/TextBox.h"
#include "tools/scripthost/Values.h"

namespace zt::script {

namespace {

// Text is matched as a page name and never as a number, so "1" looks for a page called 1. Other
// values are converted to a 0-based position, and both routes raise an error if no page fits.
size_t pageIndex(PropertySheet& sheet, const Variant& which) {
    if (which.isText()) {
        for (size_t i = 0; i < sheet.pageCount(); ++i)
            if (&sheet.page(i) == sheet.findPage(which.text())) return i;
        raiseError(err::kInvalidCall, u"PropertySheet", u"The sheet has no page " + which.text());
    }
    int32_t i = toInt32(which);
    if (i < 0 || static_cast<size_t>(i) >= sheet.pageCount())
        raiseError(err::kOutOfRange, u"PropertySheet", u"No page at position " + decimalText(i));
    return static_cast<size_t>(i);
}

SheetObject& sheetOf(Object& o) { return static_cast<SheetObject&>(o); }

// Count, CanApply and IsOpen read the sheet without this check, so they do not raise this error
// once it is closed.
PropertySheet& openSheet(Object& o) {
    PropertySheet& s = sheetOf(o).sheet();
    if (!s.isOpen()) raiseError(err::kNoObject, u"PropertySheet", u"The property sheet is closed");
    return s;
}

std::vector<DispatchMember> pageMembers(PropertyPage& page) {
    auto pageOf = [](Object& o) -> PropertyPage& { return static_cast<PageObject&>(o).page(); };
    std::vector<DispatchMember> m{
        getter<PageObject>(u"Name", 1, [](PageObject& p) -> Variant { return p.page().name(); }),
        getter<PageObject>(u"Caption", 2,
                           [](PageObject& p) -> Variant { return p.page().caption(); }),
        getter<PageObject>(u"Changed", 3,
                           [](PageObject& p) -> Variant { return p.page().changed(); }),
    };
    // Control ids start at 100, clear of the fixed members' 1 to 3.
    int32_t id = 100;
    Form& form = page.form();
    for (size_t i = 0; i < form.controlCount(); ++i) {
        Text name = form.control(i).name();
        bool taken = name.empty();
        // Names are compared without case against the members so far: a control called "caption"
        // stays hidden behind the fixed Caption, and of two controls with one name the first wins.
        for (const auto& member : m) taken = taken || equalsNoCase(member.name, name);
        if (taken) continue;
        m.push_back(
            {name, id++, InvokeKind::Get, false, [pageOf, name](Object& o, Args& a) -> Variant {
                 requireArgs(a, 0, 0, name);
                 // The control is looked up by name at each read, so no pointer from the time the
                 // table was built is kept.
                 ControlSite* s = pageOf(o).control(name);
                 if (!s) raiseError(err::kNoObject, u"PropertyPage", name + u" is gone");
                 return s->object();
             }});
    }
    return m;
}

// What a control shows as its text, or nothing.
std::optional<Text> shownText(const ControlSite& site) {
    const ObjectRef& o = site.object();
    if (auto l = std::dynamic_pointer_cast<Label>(o)) return l->caption();
    if (auto b = std::dynamic_pointer_cast<CommandButton>(o)) return b->caption();
    if (auto t = std::dynamic_pointer_cast<TextBox>(o)) return t->text();
    if (auto c = std::dynamic_pointer_cast<ComboBox>(o)) return c->text();
    if (auto k = std::dynamic_pointer_cast<CheckBox>(o)) return k->caption();
    if (auto f = std::dynamic_pointer_cast<Frame>(o)) return f->caption();
    return std::nullopt;
}

}  // namespace

SheetObject::SheetObject(const ObjectRef& control) { sheet_.open(control); }

SheetObject::~SheetObject() = default;

const DispatchTable& SheetObject::dispatchTable() const {
    static const DispatchTable table(
        u"PropertySheet",
        {{u"Item", kDispidValue, InvokeKind::Get | InvokeKind::Method, false,
          [](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"Item");
              size_t i = pageIndex(openSheet(o), a[0]);
              // The page object shares ownership of this sheet object and keeps it alive. Each
              // call makes a new page object, so two reads of one page are not the same object to
              // Is.
              return std::make_shared<PageObject>(o.self<SheetObject>(), i);
          }},
         getter<SheetObject>(
             u"Count", 1,
             [](SheetObject& s) -> Variant { return static_cast<int32_t>(s.sheet().pageCount()); }),
         getter<SheetObject>(u"Page", 2,
                             [](SheetObject& s) -> Variant {
                                 return static_cast<int32_t>(openSheet(s).currentPage());
                             }),
         {u"SelectPage", 3, InvokeKind::Method, false,
          [](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"SelectPage");
              PropertySheet& s = openSheet(o);
              s.selectPage(pageIndex(s, a[0]));
              return {};
          }},
         getter<SheetObject>(u"CanApply", 4,
                             [](SheetObject& s) -> Variant { return s.sheet().canApply(); }),
         method<SheetObject>(u"Apply", 5, [](SheetObject& s) { openSheet(s).apply(); }),
         method<SheetObject>(u"OK", 6, [](SheetObject& s) { openSheet(s).ok(); }),
         method<SheetObject>(u"Cancel", 7, [](SheetObject& s) { openSheet(s).cancel(); }),
         getter<SheetObject>(u"IsOpen", 8,
                             [](SheetObject& s) -> Variant { return s.sheet().isOpen(); })});
    return table;
}

// Members are initialized in the order the class declares them, and page() reads sheet_ and
// index_, so table_ must stay declared after both.
PageObject::PageObject(std::shared_ptr<SheetObject> sheet, size_t index)
    : sheet_(std::move(sheet)), index_(index), table_(u"PropertyPage", pageMembers(page())) {}

PropertyPage& PageObject::page() const {
    PropertySheet& s = sheet_->sheet();
    if (!s.isOpen() || index_ >= s.pageCount())
        raiseError(err::kNoObject, u"PropertyPage", u"The page's property sheet is closed");
    return s.page(index_);
}

void printForm(const Form& form, std::ostream& out) {
    out << "form " << toUtf8(form.name()) << " " << formatValue(Variant(form.caption())) << "\n";
    for (size_t i = 0; i < form.controlCount(); ++i) {
        const ControlSite& site = form.control(i);
        // An empty caption still counts as text and prints as ""; only kinds of control that
        // shownText does not know are left out.
        if (auto text = shownText(site))
            out << "  " << toUtf8(site.name()) << " " << formatValue(Variant(*text)) << "\n";
    }
}

Form::ModalPresenter printingPresenter(std::ostream& out) {
    return [&out](Form& form) {
        printForm(form, out);
        bool unloaded = false;
        // The form's own handler is set aside while Enter is pressed and put back on both ways
        // out, because the temporary one refers to a local variable that ends with this call.
        std::function<void()> previous = std::move(form.onUnload);
        form.onUnload = [&unloaded] { unloaded = true; };
        try {
            form.pressEnter();
        } catch (...) {
            form.onUnload = std::move(previous);
            throw;
        }
        form.onUnload = std::move(previous);
    };
}

}  // namespace zt::script
