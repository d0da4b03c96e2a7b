/*
 * Builds, on first use, the table through which hosts read and write an item's fields. Each field
 * gets a let and a get under one dispatch id, tied to the member by a template argument, and a let
 * converts the host's value to the field's type before storing it.
 */
#include "controls/FieldNameMapItem.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"

namespace zt {

namespace {

// A let and a get of one member, let first, as the interface lays them out.
template <auto Member, class Convert>
void addMember(std::vector<DispatchMember>& m, const char16_t* name, int32_t dispid,
               Convert convert) {
    using T = FieldNameMapItem;
    // The converter is captured by value because the stored handler outlives this call. If it
    // raises, the assignment is not reached and the field keeps its old value.
    m.push_back(
        putter<T>(name, dispid, [convert](T& i, const Variant& v) { i.*Member = convert(v); }));
    m.push_back(getter<T>(name, dispid, [](T& i) { return Variant(i.*Member); }));
}

}  // namespace

const DispatchTable& FieldNameMapItem::dispatchTable() const {
    static const DispatchTable table = [] {
        std::vector<DispatchMember> m;
        auto text = [](const Variant& v) { return plainText(v); };
        auto whole = [](const Variant& v) { return toInt32(v); };
        auto boolean = [](const Variant& v) { return toBool(v); };
        // The rows follow the interface's member order, not the ids: DataType comes first though
        // its id ends in 2. A new field needs an id not used by another row.
        addMember<&FieldNameMapItem::DataType>(m, u"DataType", 0x68030002, whole);
        addMember<&FieldNameMapItem::LVIndex>(m, u"LVIndex", 0x68030001, whole);
        addMember<&FieldNameMapItem::RSName>(m, u"RSName", 0x68030000, text);
        addMember<&FieldNameMapItem::IsIconic>(m, u"IsIconic", 0x68030003, boolean);
        addMember<&FieldNameMapItem::IsFilter>(m, u"IsFilter", 0x68030007, boolean);
        addMember<&FieldNameMapItem::FilterValue>(m, u"FilterValue", 0x68030006, text);
        addMember<&FieldNameMapItem::IsBold>(m, u"IsBold", 0x68030005, boolean);
        addMember<&FieldNameMapItem::BoldValue>(m, u"BoldValue", 0x68030004, text);
        addMember<&FieldNameMapItem::InListHeaders>(m, u"InListHeaders", 0x68030008, boolean);
        return DispatchTable(u"_FieldNameMapItem", std::move(m));
    }();
    return table;
}

}  // namespace zt
