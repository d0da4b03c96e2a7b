#pragma once
#pragma GCC visibility push(default)
// Builders for dispatch-table entries over typed members, so that a class's table reads as a list
// of its members: a property get, a property put (let, or set when objects are accepted), a
// method without arguments, and the three members every collection publishes. Each checks the
// argument count (error 450).

#include <functional>
#include <type_traits>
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

// A method that returns nothing and takes no argument, run(T&), or exactly one,
// run(T&, const Variant&) (a collection's Remove).
template <class T, class Run>
DispatchMember method(const char16_t* name, int32_t id, Run run) {
    return {name, id, InvokeKind::Method, false, [run, name](Object& s, Args& a) -> Variant {
                if constexpr (std::is_invocable_v<const Run&, T&>) {
                    requireArgs(a, 0, 0, name);
                    run(static_cast<T&>(s));
                } else {
                    requireArgs(a, 1, 1, name);
                    run(static_cast<T&>(s), a[0]);
                }
                return {};
            }};
}

// What tells one collection's published members from another's; everything else is the same for
// all: Item is the default member (dispatch identifier 0) and takes one argument, Count and the
// enumerator none, and the enumerator is hidden at -4 and answers a method call or a get.
struct CollectionShape {
    int32_t countId = 1;
    InvokeKind countKinds = InvokeKind::Get | InvokeKind::Method;
    InvokeKind itemKinds = InvokeKind::Method | InvokeKind::Get;
    // Classes written as plain classes publish "NewEnum"; the platform's own collections
    // "_NewEnum". A for-each asks by identifier, so only late binding by name sees the difference.
    const char16_t* enumName = u"_NewEnum";
};

// The members of a collection, to be placed in its table in the class's own slot order.
struct CollectionMembers {
    DispatchMember item;
    DispatchMember count;
    DispatchMember newEnum;
};

// Builds Item, Count and the enumerator over typed members: item(T&, const Variant& indexOrKey),
// count(T&) and enumerate(T&), each a callable or a member pointer (std::invoke). Only the
// argument count is checked here; how an index or key is read and refused is the class's own.
template <class T, class Item, class Count, class Enumerate>
CollectionMembers collectionMembers(Item item, Count count, Enumerate enumerate,
                                    CollectionShape shape = {}) {
    const char16_t* enumName = shape.enumName;
    return {
        {u"Item", kDispidValue, shape.itemKinds, false,
         [item](Object& s, Args& a) -> Variant {
             requireArgs(a, 1, 1, u"Item");
             return std::invoke(item, static_cast<T&>(s), a[0]);
         }},
        getter<T>(
            u"Count", shape.countId, [count](T& s) -> Variant { return std::invoke(count, s); },
            shape.countKinds),
        {enumName, kDispidNewEnum, InvokeKind::Method | InvokeKind::Get, true,
         [enumerate, enumName](Object& s, Args& a) -> Variant {
             requireArgs(a, 0, 0, enumName);
             return std::invoke(enumerate, static_cast<T&>(s));
         }},
    };
}

}  // namespace zt

#pragma GCC visibility pop
