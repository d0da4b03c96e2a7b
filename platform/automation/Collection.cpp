/*
 * Stores values in order with optional case-blind keys and offers them to automation callers
 * through a dispatch table. values_ and entries_ run in parallel, one element each per value, and
 * byKey_ leads from an upper-cased key to the shared index. add, remove and clear must change all
 * three together. item and remove both find their element through positionOf.
 */
#include "platform/automation/Collection.h"

#include <cmath>

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"

namespace zt {

void Collection::add(Variant item, const std::optional<Text>& key) {
    Entry e;
    if (key) {
        e.upperKey = toUpper(*key);
        e.hasKey = true;
        // Checked before any container changes, so a refused key leaves the collection as it was.
        if (byKey_.count(e.upperKey)) raise(err::kDuplicateKey);
    }
    values_.push_back(std::move(item));
    // Must come before the push_back below: entries_.size() is still the index of the new value.
    if (e.hasKey) byKey_.emplace(e.upperKey, entries_.size());
    entries_.push_back(std::move(e));
}

size_t Collection::positionOf(const Variant& indexOrKey) const {
    // Text is a key even when it looks like a number: "2" finds the key 2, while the number 2
    // finds the second value. A number of 2.5 rounds to 2 and so gives index 1.
    if (indexOrKey.isText()) {
        auto it = byKey_.find(toUpper(indexOrKey.text()));
        if (it == byKey_.end()) raise(err::kInvalidCall);
        return it->second;
    }
    if (indexOrKey.isNull() || indexOrKey.isObject()) raise(err::kTypeMismatch);
    double d = toDouble(indexOrKey);
    // Positions are whole numbers; the platform rounds half to even.
    double r = std::nearbyint(d);
    // Written so that a NaN position is refused too (it compares false either way).
    if (!(r >= 1 && r <= static_cast<double>(values_.size()))) raise(err::kOutOfRange);
    return static_cast<size_t>(r) - 1;
}

const Variant& Collection::item(const Variant& indexOrKey) const {
    return values_[positionOf(indexOrKey)];
}

bool Collection::containsKey(TextView key) const { return byKey_.count(toUpper(key)) != 0; }

void Collection::remove(const Variant& indexOrKey) {
    size_t pos = positionOf(indexOrKey);
    if (entries_[pos].hasKey) byKey_.erase(entries_[pos].upperKey);
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(pos));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    // Closes the gap in the index: with A at 0, B at 1 and C at 2, removing B moves C to 1. This
    // makes a removal linear in the number of keys.
    for (auto& [k, p] : byKey_)
        if (p > pos) --p;
}

void Collection::clear() {
    values_.clear();
    entries_.clear();
    byKey_.clear();
}

std::shared_ptr<Enumerator> Collection::newEnum() const {
    return std::make_shared<Enumerator>(values_);
}

const DispatchTable& Collection::dispatchTable() const {
    using T = Collection;
    static const CollectionMembers c = collectionMembers<T>(
        [](T& s, const Variant& indexOrKey) { return s.item(indexOrKey); }, &T::count, &T::newEnum,
        {.countId = 2, .itemKinds = InvokeKind::Method});
    static const DispatchTable table(
        u"_Collection",
        {c.item,
         {u"Add", 1, InvokeKind::Method, false,
          [](Object& self, Args& a) -> Variant {
              requireArgs(a, 1, 2, u"Add");
              std::optional<Text> key;
              // A number given as key is stored as its plain text, 5 as "5", and can then be
              // looked up by text alone. An Empty argument counts as no key.
              if (a.size() > 1 && !a[1].isEmpty()) key = plainText(a[1]);
              static_cast<Collection&>(self).add(a[0], key);
              return {};
          }},
         c.count,
         method<Collection>(u"Remove", 3, [](Collection& s, const Variant& v) { s.remove(v); }),
         c.newEnum});
    return table;
}

}  // namespace zt
