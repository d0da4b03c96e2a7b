#pragma once
// The key index of the row store: an open-addressing hash table from a key's hash to a row slot,
// 8 bytes an entry, the keys themselves living in the rows. Linear probing with backward-shift
// deletion, so removals leave no tombstones; the table doubles at a load of 1/2, which keeps the
// search for an absent key (made for every new key) short.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/automation/Text.h"

namespace zt::detail {

class KeyIndex {
  public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    static uint32_t hashOf(TextView key) {
        auto h = std::hash<TextView>{}(key);
        return static_cast<uint32_t>(h ^ (h >> 32));
    }

    // The slot whose key (as keyOf(slot) gives it) equals key, or kNone.
    template <class KeyOf>
    uint32_t find(TextView key, KeyOf&& keyOf) const {
        if (table_.empty()) return kNone;
        uint32_t h = hashOf(key);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Entry& e = table_[i];
            if (e.slot1 == 0) return kNone;
            if (e.hash == h && keyOf(e.slot1 - 1) == key) return e.slot1 - 1;
        }
    }

    // Files slot under key unless a slot already holds the key, in one probe: kNone when filed,
    // else the slot that holds it (and nothing changes).
    template <class KeyOf>
    uint32_t insertUnique(TextView key, uint32_t slot, KeyOf&& keyOf) {
        if ((size_ + 1) * 2 > table_.size()) grow();
        const uint32_t h = hashOf(key);
        size_t i = h & mask_;
        for (;; i = (i + 1) & mask_) {
            const Entry& e = table_[i];
            if (e.slot1 == 0) break;
            if (e.hash == h && keyOf(e.slot1 - 1) == key) return e.slot1 - 1;
        }
        table_[i] = Entry{h, slot + 1};
        ++size_;
        return kNone;
    }

    // Room for `count` keys in all without growing again.
    void reserve(size_t count) {
        size_t n = table_.empty() ? 16 : table_.size();
        while (count * 2 > n) n *= 2;
        if (n > table_.size()) rehash(n);
    }

    // Adds slot under key; the caller has made sure no slot holds the key yet.
    void insert(TextView key, uint32_t slot) {
        if ((size_ + 1) * 2 > table_.size()) grow();
        place(Entry{hashOf(key), slot + 1});
        ++size_;
    }

    // Removes the entry of slot, filed under key.
    void erase(TextView key, uint32_t slot) {
        if (table_.empty()) return;
        uint32_t h = hashOf(key);
        size_t i = h & mask_;
        for (;; i = (i + 1) & mask_) {
            if (table_[i].slot1 == 0) return;
            if (table_[i].slot1 == slot + 1) break;
        }
        // Backward shift: pull later entries of the probe run into the hole.
        size_t hole = i;
        for (size_t j = (hole + 1) & mask_; table_[j].slot1 != 0; j = (j + 1) & mask_) {
            size_t home = table_[j].hash & mask_;
            bool movable = (hole <= j) ? (home <= hole || home > j) : (home <= hole && home > j);
            if (movable) {
                table_[hole] = table_[j];
                hole = j;
            }
        }
        table_[hole] = Entry{};
        --size_;
    }

    void clear() {
        std::vector<Entry>().swap(table_);
        mask_ = 0;
        size_ = 0;
    }
    size_t size() const { return size_; }
    size_t bytes() const { return table_.capacity() * sizeof(Entry); }

  private:
    struct Entry {
        uint32_t hash = 0;
        uint32_t slot1 = 0;  // slot + 1; 0 marks a free entry
    };
    void place(Entry e) {
        size_t i = e.hash & mask_;
        while (table_[i].slot1 != 0) i = (i + 1) & mask_;
        table_[i] = e;
    }
    void grow() { rehash(table_.empty() ? 16 : table_.size() * 2); }
    void rehash(size_t n) {
        std::vector<Entry> old;
        old.swap(table_);
        table_.assign(n, Entry{});
        mask_ = n - 1;
        for (const Entry& e : old)
            if (e.slot1 != 0) place(e);
    }

    std::vector<Entry> table_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

}  // namespace zt::detail
