/*
 * Presents a record source's fields as a collection while holding none itself: counting, lookup,
 * appending and enumeration are passed on to the record source. Those calls go through owner(),
 * which raises once detach() has cleared the pointer. Script calls enter through the dispatch
 * table and end in the same C++ methods, so both kinds of caller meet the same checks.
 */
#include "platform/recordset/Fields.h"

#include <cmath>

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/recordset/Recordset.h"

namespace zt {

Recordset& Fields::owner() const {
    if (!owner_) raise(err::kNoObject, u"The fields no longer belong to a record source");
    return *owner_;
}

int32_t Fields::count() const { return owner().fieldCount(); }

std::shared_ptr<Field> Fields::item(int32_t position) const {
    Recordset& rs = owner();
    // With 3 fields, positions 0 to 2 pass; -1 and 3 are refused before fieldAt() sees them.
    if (position < 0 || position >= rs.fieldCount())
        raise(err::kFieldNotFound,
              u"Item cannot be found in the collection corresponding to the requested name or "
              u"ordinal: position " +
                  decimalText(position) + u" (the record source has " +
                  decimalText(rs.fieldCount()) + u" fields, counted from 0)");
    return rs.fieldAt(position);
}

std::shared_ptr<Field> Fields::item(TextView name) const {
    auto f = owner().fieldNamed(name);
    if (!f)
        raise(err::kFieldNotFound,
              u"Item cannot be found in the collection corresponding to the requested name or "
              u"ordinal: \"" +
                  Text(name) + u"\"");
    return f;
}

// Sorts the argument by kind and hands over to the overload for a name or a position. A text is
// always taken as a name, so "0" looks for a field called 0, not for the first field.
std::shared_ptr<Field> Fields::item(const Variant& positionOrName) const {
    switch (positionOrName.type()) {
        case VarType::Text:
            return item(TextView(positionOrName.text()));
        case VarType::Int16:
        case VarType::Int32:
        case VarType::Int64:
        case VarType::Double: {
            double d = toDouble(positionOrName);
            // Checked before the cast, because converting a double outside the int32_t range is
            // undefined. 2.0 selects position 2 and 2.5 is refused; NaN fails the first test,
            // since it equals nothing, and the infinities fail the range tests. A negative whole
            // number passes here and is refused by item(int32_t).
            if (d != std::trunc(d) || d < INT32_MIN || d > INT32_MAX)
                raise(err::kFieldNotFound,
                      u"Item cannot be found in the collection corresponding "
                      u"to the requested name or ordinal: position " +
                          plainText(positionOrName));
            return item(static_cast<int32_t>(d));
        }
        default:
            raise(err::kTypeMismatch,
                  u"A field is chosen by its 0-based position or its name, not by " +
                      positionOrName.typeName());
    }
}

// Tests the pointer instead of calling owner(), so a detached collection gives null here where
// item() raises.
std::shared_ptr<Field> Fields::find(TextView name) const {
    return owner_ ? owner_->fieldNamed(name) : nullptr;
}

std::shared_ptr<Field> Fields::append(TextView name, int32_t type, int32_t definedSize,
                                      int32_t attributes) {
    return owner().appendField(name, type, definedSize, attributes);
}

// Collects the fields into a list first, so the enumerator walks the fields held at this moment
// and a later append does not show up in it.
std::shared_ptr<Enumerator> Fields::newEnum() const {
    Recordset& rs = owner();
    std::vector<Variant> all;
    for (int32_t i = 0; i < rs.fieldCount(); ++i) all.emplace_back(rs.fieldAt(i));
    return std::make_shared<Enumerator>(std::move(all));
}

const DispatchTable& Fields::dispatchTable() const {
    using T = Fields;
    // The lambda names the Variant overload of item(), which accepts both positions and names; a
    // plain &T::item would be ambiguous among the overloads.
    static const CollectionMembers c = collectionMembers<T>(
        [](T& s, const Variant& positionOrName) { return s.item(positionOrName); }, &T::count,
        &T::newEnum, {.countKinds = InvokeKind::Get});
    static const DispatchTable table(
        u"Fields", {c.item,
                    c.count,
                    {u"Append", 2, InvokeKind::Method, false,
                     [](Object& self, Args& args) -> Variant {
                         // Name and type are required; size, attributes and a first value may be
                         // left out.
                         requireArgs(args, 2, 5, u"Append");
                         const Variant& size = optionalArg(args, 2, Variant(int32_t{0}));
                         const Variant& attributes = optionalArg(args, 3, Variant(int32_t{-1}));
                         // A fifth argument (a first value) is taken for hosts that pass it and
                         // ignored.
                         static_cast<Fields&>(self).append(plainText(args[0]), toInt32(args[1]),
                                                           toInt32(size), toInt32(attributes));
                         // Script gets no field back from Append, unlike C++ callers of append();
                         // it has to fetch the new one through Item.
                         return {};
                     }},
                    c.newEnum});
    return table;
}

}  // namespace zt
