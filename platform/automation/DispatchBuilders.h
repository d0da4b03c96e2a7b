#pragma once
#pragma GCC visibility push(default)
// Builders for dispatch-table entries over typed members, so that a class's table reads as a list
// of its members: a property get, a property put (let, or set when objects are accepted) and a
// method without arguments. Each checks the argument count (error 450).

#include <utility>

#include "platform/automation/Object.h"

namespace zt {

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

// A method that takes no arguments and returns nothing.
template <class T, class Run>
DispatchMember method(const char16_t* name, int32_t id, Run run) {
    return {name, id, InvokeKind::Method, false, [run, name](Object& s, Args& a) -> Variant {
                requireArgs(a, 0, 0, name);
                run(static_cast<T&>(s));
                return {};
            }};
}

}  // namespace zt

#pragma GCC visibility pop
