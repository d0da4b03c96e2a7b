#pragma once
#pragma GCC visibility push(default)
// Published objects of the automation run time. Every published class is an Object with a dispatch
// table: member name, dispatch identifier, kind (method / get / let / set) and hidden flag, each
// entry a thin mapping onto the class's typed C++ member. Hosts may call late-bound by identifier
// or by name; the typed C++ API stays the primary one.
//
// Objects are counted references (std::shared_ptr). A member that returns an object returns the
// same counted reference the typed API would.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Variant.h"

namespace zt {

class EventSource;

// Kinds of a late-bound call; a caller may pass several (Method | Get) to accept either, as a
// script host does for "a.B(1)".
enum class InvokeKind : uint8_t { Method = 1, Get = 2, Let = 4, Set = 8 };
constexpr InvokeKind operator|(InvokeKind a, InvokeKind b) {
    return static_cast<InvokeKind>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool hasKind(InvokeKind set, InvokeKind k) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(k)) != 0;
}
Text kindName(InvokeKind k);

// Arguments of a late-bound call, in order. For Let and Set the value assigned is the last
// argument. Members may write back into arguments that their contract passes by reference;
// optional arguments left out are simply absent (args.size() is smaller).
using Args = std::vector<Variant>;

class Object;

// An event a class declares (name, dispatch identifier, argument names), for type information:
// a host that binds handlers by name learns the events' parameters here.
struct EventDecl {
    Text name;
    int32_t dispid;
    std::vector<Text> params;
};

struct DispatchMember {
    Text name;
    int32_t dispid = 0;
    InvokeKind kind = InvokeKind::Method;  // one kind, or several for a member that takes either
    bool hidden = false;
    std::function<Variant(Object& self, Args& args)> call;
};

// Well-known dispatch identifiers.
inline constexpr int32_t kDispidValue = 0;     // the default member
inline constexpr int32_t kDispidNewEnum = -4;  // the enumerator of a collection
inline constexpr int32_t kDispidAboutBox = -552;

// One published interface: its name and its members in slot order.
class DispatchTable {
  public:
    DispatchTable(Text interfaceName, std::vector<DispatchMember> members);

    const Text& interfaceName() const { return name_; }
    const std::vector<DispatchMember>& members() const { return members_; }
    // The member with this identifier that accepts one of the kinds, or null.
    const DispatchMember* find(int32_t dispid, InvokeKind kinds) const;
    // Names are matched without regard to case, as late-bound callers expect.
    const DispatchMember* findByName(TextView name, InvokeKind kinds) const;
    std::optional<int32_t> dispidOf(TextView name) const;

  private:
    Text name_;
    std::vector<DispatchMember> members_;
};

class Object : public std::enable_shared_from_this<Object> {
  public:
    virtual ~Object() = default;

    // The published interface of the class.
    virtual const DispatchTable& dispatchTable() const = 0;
    // The class's name as the platform reports it ("ListView", "Recordset", "ZtRowlane").
    virtual Text typeName() const = 0;
    // The programmatic identifier; the default source of the errors this class raises.
    virtual Text progId() const { return typeName(); }
    // The events this object raises, or null when it raises none.
    virtual EventSource* events() { return nullptr; }
    // The events the class declares, in the order of its event interface; empty when it
    // declares none (the default). A host reads the parameter names of an event here.
    virtual const std::vector<EventDecl>& eventDecls() const;

    // Late-bound calls. An identifier or name the class does not publish, or a kind the member
    // does not accept, is error 438 naming the member and the kind.
    Variant invoke(int32_t dispid, InvokeKind kinds, Args& args);
    Variant invoke(TextView name, InvokeKind kinds, Args& args);
    Variant invoke(TextView name, InvokeKind kinds, Args&& args = {}) {
        return invoke(name, kinds, args);
    }

    // Throws an automation error whose source is this class's programmatic identifier.
    [[noreturn]] void raise(int32_t number, Text description = {}) const;

    template <class T>
    std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
};

// Helpers for building dispatch tables over typed members; each checks the argument count and
// raises error 450 when it is wrong.
void requireArgs(const Args& args, size_t min, size_t max, TextView member);
// An optional argument: the value, or the fallback when it was left out (absent or empty). A copy,
// so that a fallback made on the spot never outlives its call.
Variant optionalArg(const Args& args, size_t index, const Variant& fallback);
// The object argument as T; nothing gives null; an object of another class is error 13.
template <class T>
std::shared_ptr<T> objectArg(const Variant& v) {
    if (v.isNothing() || v.isEmpty()) return nullptr;
    auto p = v.objectAs<T>();
    if (!p) raiseError(13, u"Dispatch", u"Type mismatch: an object of another class was expected");
    return p;
}

// An enumerator over a fixed list of values, as collections return for for-each.
class Enumerator : public Object {
  public:
    explicit Enumerator(std::vector<Variant> values) : values_(std::move(values)) {}
    // The next value, or nothing more.
    std::optional<Variant> next();
    void reset() { pos_ = 0; }
    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"Enumerator"; }

  private:
    std::vector<Variant> values_;
    size_t pos_ = 0;
};

}  // namespace zt

#pragma GCC visibility pop
