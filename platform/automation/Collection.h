#pragma once
#pragma GCC visibility push(default)
// The ordered keyed collection of the automation run time: values in the order added, each with
// an optional key; keys are compared without regard to case; lookup by 1-based position and by
// key are O(1). Refusals: a duplicate key is error 457 (nothing changes), a position outside
// 1..Count is error 9, an absent key is error 5, an index of another kind is error 13.

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/automation/Object.h"

namespace zt {

class Collection : public Object {
  public:
    Collection() = default;
    static std::shared_ptr<Collection> create() { return std::make_shared<Collection>(); }

    void add(Variant item, const std::optional<Text>& key = std::nullopt);
    // By a number (1-based position) or a text (key).
    const Variant& item(const Variant& indexOrKey) const;
    void remove(const Variant& indexOrKey);
    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    bool containsKey(TextView key) const;
    void clear();
    std::shared_ptr<Enumerator> newEnum() const;

    // Typed iteration over the values, in order.
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }
    const std::vector<Variant>& values() const { return values_; }

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"Collection"; }

  private:
    size_t positionOf(const Variant& indexOrKey) const;  // 0-based; raises when absent
    std::vector<Variant> values_;
    struct Entry {
        Text upperKey;  // empty when the value has no key
        bool hasKey = false;
    };
    std::vector<Entry> entries_;
    std::unordered_map<Text, size_t> byKey_;  // upper-cased key -> 0-based position
};

}  // namespace zt

#pragma GCC visibility pop
