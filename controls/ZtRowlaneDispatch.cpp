// The published interface of ZtRowlane (_ZtRowlane), its events (__ZtRowlane) and the type
// information a property browser reads.

#include "controls/ZtRowlane.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/recordset/Recordset.h"

namespace zt {

namespace {

// Publishes the control to automation hosts. One table pairs each published name and identifier
// with a small adapter that checks the argument count where it must, converts the Variant
// arguments and forwards to a public method of the control. The adapters get the object on each
// call and capture only member pointers, so one table, built on first use, serves every instance.
// An argument that fails conversion raises before the control's method runs. Static lists beside
// it give the events, the property pages and the browser's property descriptions. The cast here is
// unchecked: the object must be a ZtRowlane.
ZtRowlane& me(Object& o) { return static_cast<ZtRowlane&>(o); }

using Getter = const Text& (ZtRowlane::*)() const;
using Setter = void (ZtRowlane::*)(TextView);

// Adds the read and the write entry of a text property under one identifier. The member pointers
// are captured by value because the adapters live on in the table long after this call returns.
void textProperty(std::vector<DispatchMember>& m, const char16_t* name, int32_t id, Getter get,
                  Setter set) {
    m.push_back(getter<ZtRowlane>(name, id, [get](ZtRowlane& o) { return Variant((o.*get)()); }));
    // The setter gets a view that is only good for the duration of the call, so it must copy
    // whatever text it keeps.
    m.push_back(putter<ZtRowlane>(
        name, id, [set](ZtRowlane& o, const Variant& v) { (o.*set)(plainText(v)); }));
}

// Same pairing for Boolean properties. It needs its own helper because these getters return by
// value and the setters take a bool, so neither fits the Getter and Setter types above.
void boolProperty(std::vector<DispatchMember>& m, const char16_t* name, int32_t id,
                  bool (ZtRowlane::*get)() const, void (ZtRowlane::*set)(bool)) {
    m.push_back(getter<ZtRowlane>(name, id, [get](ZtRowlane& o) { return Variant((o.*get)()); }));
    m.push_back(putter<ZtRowlane>(name, id,
                                  [set](ZtRowlane& o, const Variant& v) { (o.*set)(toBool(v)); }));
}

}  // namespace

const DispatchTable& ZtRowlane::dispatchTable() const {
    using D = Dispid;
    // A function-local static is initialized once, even when two threads arrive together; later
    // calls return the same table.
    static const DispatchTable table = [] {
        std::vector<DispatchMember> m;
        m.push_back(getter<ZtRowlane>(u"m_listL", D::m_listL,
                                      [](ZtRowlane& o) { return Variant(o.m_listL); }));
        m.push_back(
            {u"m_listL", D::m_listL, InvokeKind::Set, false, [](Object& o, Args& a) -> Variant {
                 // The count check comes first because a.back() needs at least one argument to
                 // exist.
                 requireArgs(a, 1, 1, u"m_listL");
                 me(o).m_listL = objectArg<Collection>(a.back());
                 return {};
             }});
        m.push_back(
            method<ZtRowlane>(u"ShowAbout", D::ShowAbout, [](ZtRowlane& o) { o.ShowAbout(); }));
        // This marks the entry pushed last, so it must stay directly after its push_back; an entry
        // inserted between the two would be hidden instead.
        m.back().hidden = true;
        m.push_back(getter<ZtRowlane>(u"SelectedItems", D::SelectedItems,
                                      [](ZtRowlane& o) { return Variant(o.selectedItems()); }));
        m.push_back({u"RecordSource", D::RecordSource, InvokeKind::Set, false,
                     [](Object& o, Args& a) -> Variant {
                         requireArgs(a, 1, 1, u"RecordSource");
                         RecordsetRef rs = objectArg<Recordset>(a.back());
                         // Keeps the caller's source for the comparison after the call. Holding it
                         // also keeps it alive, so a replacement can never reuse its address and
                         // pass for the same object.
                         RecordsetRef passed = rs;
                         me(o).setRecordSource(rs);
                         // The argument is passed by reference: a sorted copy replaces it.
                         if (rs != passed) a.back() = Variant(rs);
                         return {};
                     }});
        // Reading this is not a plain field access: each read builds a new record source from the
        // rows, and may rewrite a role property that was given as a number. Two reads give two
        // separate objects.
        m.push_back(getter<ZtRowlane>(u"RecordSource", D::RecordSource,
                                      [](ZtRowlane& o) { return Variant(o.recordSource()); }));
        // DstListView has two write entries with one identifier, told apart by the invoke kind:
        // Let takes the list view's name, Set takes the object itself.
        m.push_back({u"DstListView", D::DstListView, InvokeKind::Let, false,
                     [](Object& o, Args& a) -> Variant {
                         requireArgs(a, 1, 1, u"DstListView");
                         me(o).setDstListView(plainText(a.back()));
                         return {};
                     }});
        m.push_back({u"DstListView", D::DstListView, InvokeKind::Set, false,
                     [](Object& o, Args& a) -> Variant {
                         requireArgs(a, 1, 1, u"DstListView");
                         // A Set with something other than an object, such as a text, ends here as
                         // a type mismatch and leaves the current binding as it was.
                         if (!a.back().isObject()) raiseError(13, u"ZtADOControls.ZtRowlane");
                         me(o).setDstListViewObject(a.back().object());
                         return {};
                     }});
        m.push_back(getter<ZtRowlane>(u"DstListView", D::DstListView,
                                      [](ZtRowlane& o) { return Variant(o.dstListView()); }));
        m.push_back({u"SortOnColumn", D::SortOnColumn, InvokeKind::Method, false,
                     [](Object& o, Args& a) -> Variant {
                         requireArgs(a, 2, 2, u"SortOnColumn");
                         // The arguments stand in call order, column first: (2, True) sorts by the
                         // second header, ascending. Errors from the conversions or from the sort
                         // go on to the caller.
                         me(o).SortOnColumn(toInt32(a[0]), toBool(a[1]));
                         return {};
                     }});
        textProperty(m, u"KeyFieldName", D::KeyFieldName, &ZtRowlane::keyFieldName,
                     &ZtRowlane::setKeyFieldName);
        textProperty(m, u"ToolTipFieldName", D::ToolTipFieldName, &ZtRowlane::toolTipFieldName,
                     &ZtRowlane::setToolTipFieldName);
        textProperty(m, u"CheckFieldName", D::CheckFieldName, &ZtRowlane::checkFieldName,
                     &ZtRowlane::setCheckFieldName);
        // Built with the getter helper because it takes no argument and returns a value, but
        // registered as a method, so a host calls it instead of reading it as a property.
        m.push_back(getter<ZtRowlane>(
            u"setControlsList", D::setControlsList,
            [](ZtRowlane& o) { return Variant(o.setControlsList()); }, InvokeKind::Method));
        m.back().hidden = true;
        m.push_back({u"getColumnList", D::getColumnList, InvokeKind::Method, true,
                     [](Object& o, Args& a) -> Variant {
                         requireArgs(a, 1, 1, u"getColumnList");
                         return Variant(me(o).getColumnList(plainText(a[0])));
                     }});
        boolProperty(m, u"RemoveUserField", D::RemoveUserField, &ZtRowlane::removeUserField,
                     &ZtRowlane::setRemoveUserField);
        textProperty(m, u"IconFieldName", D::IconFieldName, &ZtRowlane::iconFieldName,
                     &ZtRowlane::setIconFieldName);
        // Written out by hand because selectedItem() is not const and returns its text by value,
        // which the Getter type of textProperty does not accept.
        m.push_back(getter<ZtRowlane>(u"SelectedItem", D::SelectedItem,
                                      [](ZtRowlane& o) { return Variant(o.selectedItem()); }));
        m.push_back({u"SelectedItem", D::SelectedItem, InvokeKind::Let, false,
                     [](Object& o, Args& a) -> Variant {
                         requireArgs(a, 1, 1, u"SelectedItem");
                         me(o).setSelectedItem(plainText(a.back()));
                         return {};
                     }});
        textProperty(m, u"NullValue", D::NullValue, &ZtRowlane::nullValue,
                     &ZtRowlane::setNullValue);
        m.push_back(method<ZtRowlane>(u"MoveToFirst", D::MoveToFirst,
                                      [](ZtRowlane& o) { o.MoveToFirst(); }));
        boolProperty(m, u"UseGraphicOrderArrow", D::UseGraphicOrderArrow,
                     &ZtRowlane::useGraphicOrderArrow, &ZtRowlane::setUseGraphicOrderArrow);
        textProperty(m, u"FilterCondition", D::FilterCondition, &ZtRowlane::filterCondition,
                     &ZtRowlane::setFilterCondition);
        textProperty(m, u"BoldCondition", D::BoldCondition, &ZtRowlane::boldCondition,
                     &ZtRowlane::setBoldCondition);
        return DispatchTable(u"_ZtRowlane", std::move(m));
    }();
    return table;
}

// Both events carry one argument, the key. The identifiers come from Dispid, the same constants
// the rest of the class can use, so a number is changed there and not here.
const std::vector<EventDecl>& ZtRowlane::eventTable() {
    static const std::vector<EventDecl> events{
        {u"DblClickOnItem", Dispid::DblClickOnItem, {u"key"}},
        {u"SelectItem", Dispid::SelectItem, {u"key"}},
    };
    return events;
}

// These names also appear in the page column of propertyInfo() and must be spelled alike in both
// places.
const std::vector<Text>& ZtRowlane::propertyPages() {
    static const std::vector<Text> pages{u"PageListView", u"SelectListView"};
    return pages;
}

// Each row holds name, category, page and description, in that order. An empty page means no
// property page edits the property, as with RemoveUserField. RecordSource and SelectedItem are
// published in the dispatch table but are not listed here.
const std::vector<ZtRowlane::PropertyInfo>& ZtRowlane::propertyInfo() {
    static const std::vector<PropertyInfo> info{
        {u"DstListView", u"Controls", u"PageListView", u""},
        {u"KeyFieldName", u"Field behavior", u"SelectListView", u""},
        {u"ToolTipFieldName", u"Field behavior", u"SelectListView", u""},
        {u"CheckFieldName", u"Field behavior", u"SelectListView",
         u"thats field from in recordset will used by check column"},
        {u"IconFieldName", u"Field behavior", u"SelectListView", u""},
        {u"NullValue", u"Field behavior", u"SelectListView", u""},
        {u"FilterCondition", u"Field behavior", u"SelectListView",
         u"Condition on line of the list that will be ghosted"},
        {u"BoldCondition", u"Field behavior", u"SelectListView", u""},
        {u"RemoveUserField", u"Field behavior", u"", u""},
        {u"UseGraphicOrderArrow", u"Misc", u"", u""},
    };
    return info;
}

}  // namespace zt
