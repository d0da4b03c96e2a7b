#pragma once
// The column headers of a list view, in their order. Internal to the list view layer.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/automation/Text.h"
#include "platform/automation/Variant.h"

namespace zt::detail {

struct Header {
    uint64_t id = 0;
    Text key;
    Text text;
    Variant tag;
    double width = 1440.0;
    int32_t alignment = 0;
    Text icon;
};

// The column headers in their order. A header gets an id when it is added that no later header
// of the list reuses: handles name their header by it. Keys (never "") are unique among the
// headers and found through an index, and so are ids, so that a list of many columns costs the
// same a header as a short one. A key changes only through setKey.
class HeaderList {
  public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    const std::vector<Header>& items() const { return items_; }
    size_t size() const { return items_.size(); }
    Header& at(size_t pos) { return items_[pos]; }
    // 0-based positions, npos when there is none: of the header with that id, of the header with
    // that key ("" names none).
    size_t posOfId(uint64_t id) const {
        if (!posValid_) reindexPositions();
        const auto it = posById_.find(id);
        return it == posById_.end() ? npos : it->second;
    }
    size_t posOfKey(TextView key) const {
        if (key.empty()) return npos;
        const auto it = idByKey_.find(Text(key));
        return it == idByKey_.end() ? npos : posOfId(it->second);
    }
    // Whether a header other than the one with id `except` (0: none) has that key; "" never
    // clashes.
    bool keyTaken(TextView key, uint64_t except) const {
        if (key.empty()) return false;
        const auto it = idByKey_.find(Text(key));
        return it != idByKey_.end() && it->second != except;
    }
    Header* find(uint64_t id) {
        const size_t pos = posOfId(id);
        return pos == npos ? nullptr : &items_[pos];
    }
    uint64_t newId() { return nextId_++; }
    // The caller has checked that the key is not taken.
    void insert(size_t pos, Header h) {
        if (!h.key.empty()) idByKey_.emplace(h.key, h.id);
        if (pos == items_.size() && posValid_)
            posById_.emplace(h.id, pos);
        else
            posValid_ = false;
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(h));
    }
    void erase(size_t pos) {
        if (!items_[pos].key.empty()) idByKey_.erase(items_[pos].key);
        if (pos + 1 == items_.size() && posValid_)
            posById_.erase(items_[pos].id);
        else
            posValid_ = false;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
    }
    void clear() {
        items_.clear();
        idByKey_.clear();
        posById_.clear();
        posValid_ = true;
    }
    // The caller has checked that the key is not taken by another header.
    void setKey(Header& h, TextView key) {
        if (!h.key.empty()) idByKey_.erase(h.key);
        h.key = Text(key);
        if (!h.key.empty()) idByKey_.emplace(h.key, h.id);
    }

  private:
    void reindexPositions() const {
        posById_.clear();
        posById_.reserve(items_.size());
        for (size_t i = 0; i < items_.size(); ++i) posById_.emplace(items_[i].id, i);
        posValid_ = true;
    }

    std::vector<Header> items_;
    std::unordered_map<Text, uint64_t> idByKey_;
    mutable std::unordered_map<uint64_t, size_t> posById_;
    mutable bool posValid_ = true;
    uint64_t nextId_ = 1;
};

}  // namespace zt::detail
