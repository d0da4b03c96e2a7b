/*
 * Stores properties in a vector that keeps their order, with a map from upper-cased key to vector
 * position for lookup. Reads go through find() and convert the stored value, while write() either
 * hands over to set() or removes the key and remembers the omitted default. A key is therefore
 * never both stored by set() and recorded as omitted.
 */
#include "platform/container/PropertyBag.h"

#include "platform/automation/Conversions.h"

namespace zt {

const PropertyBag::Entry* PropertyBag::find(TextView key) const {
    auto it = index_.find(toUpper(key));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

PropertyBag::Entry* PropertyBag::find(TextView key) {
    // Reuses the const lookup; the cast is valid because this overload runs on a non-const bag.
    return const_cast<Entry*>(static_cast<const PropertyBag&>(*this).find(key));
}

Variant PropertyBag::read(TextView key, const Variant& defaultValue) const {
    const Entry* e = find(key);
    return e ? e->value : defaultValue;
}

Text PropertyBag::readText(TextView key, TextView defaultValue) const {
    const Entry* e = find(key);
    return e ? plainText(e->value) : Text(defaultValue);
}

bool PropertyBag::readBool(TextView key, bool defaultValue) const {
    const Entry* e = find(key);
    return e ? toBool(e->value) : defaultValue;
}

int32_t PropertyBag::readInt32(TextView key, int32_t defaultValue) const {
    const Entry* e = find(key);
    return e ? toInt32(e->value) : defaultValue;
}

double PropertyBag::readDouble(TextView key, double defaultValue) const {
    const Entry* e = find(key);
    return e ? toDouble(e->value) : defaultValue;
}

void PropertyBag::write(TextView key, const Variant& value, const Variant& defaultValue) {
    if (sameValue(value, defaultValue)) {
        // Drops an earlier value, which a later read would otherwise return instead of the
        // default.
        remove(key);
        omitted_.insert_or_assign(toUpper(key), defaultValue);
        return;
    }
    set(key, value);
}

const Variant* PropertyBag::omittedDefault(TextView key) const {
    auto it = omitted_.find(toUpper(key));
    return it == omitted_.end() ? nullptr : &it->second;
}

void PropertyBag::set(TextView key, Variant value) {
    Text upper = toUpper(key);
    // Must come before upper is moved into the index below.
    omitted_.erase(upper);
    // entries_.size() is the position the new entry gets from push_back; for an existing key it is
    // ignored and the entry is overwritten in place.
    auto [it, added] = index_.try_emplace(std::move(upper), entries_.size());
    if (!added) {
        Entry& e = entries_[it->second];
        e.key = Text(key);
        e.value = std::move(value);
        return;
    }
    entries_.push_back({Text(key), std::move(value)});
}

bool PropertyBag::remove(TextView key) {
    auto it = index_.find(toUpper(key));
    if (it == index_.end()) return false;
    const size_t pos = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    // Entries behind the gap moved down by one: removing B from A, B, C takes C from position 2 to
    // 1.
    for (auto& [upper, at] : index_)
        if (at > pos) --at;
    return true;
}

bool PropertyBag::sameValue(const Variant& a, const Variant& b) {
    // Comparing as double lets a stored 5 match a default of 5.0 although their kinds differ.
    if (a.isNumber() && b.isNumber()) return toDouble(a) == toDouble(b);
    return a == b;
}

// Order matters, so A, B differs from B, A; omitted defaults are not compared.
bool operator==(const PropertyBag& a, const PropertyBag& b) {
    if (a.entries_.size() != b.entries_.size()) return false;
    for (size_t i = 0; i < a.entries_.size(); ++i) {
        if (!equalsNoCase(a.entries_[i].key, b.entries_[i].key)) return false;
        if (!PropertyBag::sameValue(a.entries_[i].value, b.entries_[i].value)) return false;
    }
    return true;
}

}  // namespace zt
