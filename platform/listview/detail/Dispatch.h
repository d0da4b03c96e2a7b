#pragma once
// Small builders for the dispatch tables of the list view classes: a property's get and let (or
// set) entries over typed members, so that each table reads as a list of members.

#include <utility>

#include "platform/automation/Conversions.h"
#include "platform/automation/Object.h"

namespace zt::detail {

template <class T, class Get>
DispatchMember getter(const char16_t* name, int32_t id, Get get,
                      InvokeKind kinds = InvokeKind::Get) {
    return {name, id, kinds, false, [get, name](Object& s, Args& a) -> Variant {
                requireArgs(a, 0, 0, name);
                return get(static_cast<T&>(s));
            }};
}

// A property with one value argument: Let (and Set when objects are accepted).
template <class T, class Put>
DispatchMember putter(const char16_t* name, int32_t id, Put put,
                      InvokeKind kinds = InvokeKind::Let) {
    return {name, id, kinds, false, [put, name](Object& s, Args& a) -> Variant {
                requireArgs(a, 1, 1, name);
                put(static_cast<T&>(s), a.back());
                return {};
            }};
}

// A picture key or a text from an automation value: empty gives "", others their plain text.
inline Text textArg(const Variant& v) { return v.isEmpty() ? Text() : plainText(v); }

}  // namespace zt::detail
