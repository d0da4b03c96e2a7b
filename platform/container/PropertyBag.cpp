#include "platform/container/PropertyBag.h"

#include "platform/automation/Conversions.h"

namespace zt {

const PropertyBag::Entry* PropertyBag::find(TextView key) const {
    auto it = index_.find(toUpper(key));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

void PropertyBag::reindex() {
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(toUpper(entries_[i].key), i);
}

PropertyBag::Entry* PropertyBag::find(TextView key) {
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
        remove(key);
        omitted_.push_back({Text(key), defaultValue});
        return;
    }
    set(key, value);
}

const Variant* PropertyBag::omittedDefault(TextView key) const {
    for (auto it = omitted_.rbegin(); it != omitted_.rend(); ++it)
        if (equalsNoCase(it->key, key)) return &it->value;
    return nullptr;
}

void PropertyBag::set(TextView key, Variant value) {
    std::erase_if(omitted_, [&](const Entry& e) { return equalsNoCase(e.key, key); });
    if (Entry* e = find(key)) {
        e->key = Text(key);
        e->value = std::move(value);
        return;
    }
    entries_.push_back({Text(key), std::move(value)});
    index_.emplace(toUpper(key), entries_.size() - 1);
}

bool PropertyBag::remove(TextView key) {
    auto it = index_.find(toUpper(key));
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    reindex();  // the entries after it moved up
    return true;
}

bool PropertyBag::sameValue(const Variant& a, const Variant& b) {
    if (a.isNumber() && b.isNumber()) return toDouble(a) == toDouble(b);
    return a == b;
}

bool operator==(const PropertyBag& a, const PropertyBag& b) {
    if (a.entries_.size() != b.entries_.size()) return false;
    for (size_t i = 0; i < a.entries_.size(); ++i) {
        if (!equalsNoCase(a.entries_[i].key, b.entries_[i].key)) return false;
        if (!PropertyBag::sameValue(a.entries_[i].value, b.entries_[i].value)) return false;
    }
    return true;
}

}  // namespace zt
