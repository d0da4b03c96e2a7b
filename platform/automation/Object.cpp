/*
 * Routes late-bound calls: the object's dispatch table is searched by identifier or name for a
 * member that accepts one of the requested kinds, and the function stored there runs on the object
 * with the caller's own argument list. A failed search becomes an automation error whose source is
 * the object's programmatic identifier. The argument helpers are meant for the functions stored in
 * such tables. Enumerator shows the pattern with a small table of its own.
 */
#include "platform/automation/Object.h"

#include "platform/automation/ErrorCodes.h"

namespace zt {

// Joins the names of the set bits in a fixed order, so Get | Method gives "method/get"; no bit set
// gives an empty text.
Text kindName(InvokeKind k) {
    Text out;
    auto add = [&](InvokeKind bit, const char16_t* name) {
        if (hasKind(k, bit)) {
            if (!out.empty()) out += u"/";
            out += name;
        }
    };
    add(InvokeKind::Method, u"method");
    add(InvokeKind::Get, u"get");
    add(InvokeKind::Let, u"let");
    add(InvokeKind::Set, u"set");
    return out;
}

const std::vector<EventDecl>& Object::eventDecls() const {
    // Static because the caller receives a reference, which has to outlive this call.
    static const std::vector<EventDecl> none;
    return none;
}

DispatchTable::DispatchTable(Text interfaceName, std::vector<DispatchMember> members)
    : name_(std::move(interfaceName)), members_(std::move(members)) {}

// Members may share an identifier, such as the get and the let of one property. The kinds choose
// between them, and the first match in slot order wins.
const DispatchMember* DispatchTable::find(int32_t dispid, InvokeKind kinds) const {
    for (const auto& m : members_)
        if (m.dispid == dispid && (static_cast<uint8_t>(kinds) & static_cast<uint8_t>(m.kind)) != 0)
            return &m;
    return nullptr;
}

const DispatchMember* DispatchTable::findByName(TextView name, InvokeKind kinds) const {
    // Prefer the first kind asked for (a method over a get when both are accepted).
    for (InvokeKind k : {InvokeKind::Method, InvokeKind::Get, InvokeKind::Let, InvokeKind::Set}) {
        if (!hasKind(kinds, k)) continue;
        for (const auto& m : members_)
            if (hasKind(m.kind, k) && equalsNoCase(m.name, name)) return &m;
    }
    return nullptr;
}

std::optional<int32_t> DispatchTable::dispidOf(TextView name) const {
    // Kinds play no part here: the first member bearing the name decides.
    for (const auto& m : members_)
        if (equalsNoCase(m.name, name)) return m.dispid;
    return std::nullopt;
}

Variant Object::invoke(int32_t dispid, InvokeKind kinds, Args& args) {
    const DispatchMember* m = dispatchTable().find(dispid, kinds);
    if (!m) {
        raise(err::kMemberNotFound,
              u"Object doesn't support this property or method: dispatch id " +
                  decimalText(dispid) + u" (" + kindName(kinds) + u")");
    }
    return m->call(*this, args);
}

Variant Object::invoke(TextView name, InvokeKind kinds, Args& args) {
    const DispatchMember* m = dispatchTable().findByName(name, kinds);
    if (!m) {
        raise(err::kMemberNotFound, u"Object doesn't support this property or method: " +
                                        Text(name) + u" (" + kindName(kinds) + u")");
    }
    return m->call(*this, args);
}

void Object::raise(int32_t number, Text description) const {
    throw AutomationError(number, progId(), std::move(description));
}

void requireArgs(const Args& args, size_t min, size_t max, TextView member) {
    if (args.size() < min || args.size() > max)
        raiseError(err::kWrongArgumentCount, u"Dispatch",
                   u"Wrong number of arguments for " + Text(member));
}

Variant optionalArg(const Args& args, size_t index, const Variant& fallback) {
    // An empty value counts as left out too, so a caller can skip an argument in the middle of the
    // list.
    if (index >= args.size() || args[index].isEmpty()) return fallback;
    return args[index];
}

std::optional<Variant> Enumerator::next() {
    if (pos_ >= values_.size()) return std::nullopt;
    return values_[pos_++];
}

const DispatchTable& Enumerator::dispatchTable() const {
    // One table serves every enumerator. The casts below are valid because invoke passes the same
    // object whose dispatchTable() it has just asked.
    static const DispatchTable table(
        u"IEnumVARIANT",
        {{u"Next", 1, InvokeKind::Method, false,
          [](Object& self, Args&) -> Variant {
              auto v = static_cast<Enumerator&>(self).next();
              // The end of the list is reported as a default Variant, where the typed next() gives
              // nullopt.
              return v ? *v : Variant();
          }},
         {u"Reset", 2, InvokeKind::Method, false, [](Object& self, Args&) -> Variant {
              static_cast<Enumerator&>(self).reset();
              return {};
          }}});
    return table;
}

}  // namespace zt
