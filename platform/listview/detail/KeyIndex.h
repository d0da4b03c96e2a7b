#pragma once
// The key index of the row store: an open-addressing hash table from a key's hash to a row slot,
// the keys themselves living in the rows. Linear probing with backward-shift deletion, so
// removals leave no tombstones. A hash finds its home entry by multiplication (h * size / 2^32),
// so the table can have any size: reserve() makes room for a known count at a load of 2/3 (a
// power of two would leave a million keys in 2^21 entries, under half full), and the table
// doubles when another key would take it past that load.
//
// Each entry is 8 bytes (the hash and the slot) with one more byte beside it, in an array of its
// own: 0 for a free entry, else seven bits of the hash. Probes read only those bytes and look at
// an entry itself only where its byte matches. A million keys take 12 MB of entries, which a
// fill's stream of new rows keeps pushing out of the cache, but only 1.5 MB of bytes, which stay
// in it: filing a new key reads no entry at all, and its entry is written later, together with
// those of the keys filed next to it (see Pending). The bytes span few enough pages that their
// translations stay cached too, so the table asks for no large pages: making those can stall a
// growing table for the kernel to gather free memory.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/automation/Text.h"

namespace zt::detail {

class KeyIndex {
  public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // Row keys are short ("~1234567"): four units a step, multiplied in, then mixed so that the
    // high bits, which choose the home entry, depend on every unit.
    static uint32_t hashOf(TextView key) {
        constexpr uint64_t kMul = 0xFF51AFD7ED558CCDull;
        uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
        const char16_t* p = key.data();
        size_t left = key.size();
        for (; left >= 4; left -= 4, p += 4) {
            uint64_t w;
            std::memcpy(&w, p, sizeof w);
            h = (h ^ w) * kMul;
            h ^= h >> 29;
        }
        if (left != 0) {
            uint64_t w = 0;
            for (size_t i = 0; i < left; ++i) w |= static_cast<uint64_t>(p[i]) << (16 * i);
            h = (h ^ w) * kMul;
            h ^= h >> 29;
        }
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 32;
        return static_cast<uint32_t>(h);
    }

    // The slot whose key (as keyOf(slot) gives it) equals key, or kNone.
    template <class KeyOf>
    uint32_t find(TextView key, KeyOf&& keyOf) const {
        if (table_.empty()) return kNone;
        uint32_t h = hashOf(key);
        const uint8_t t = tagOf(h);
        for (size_t i = home(h);; i = next(i)) {
            const uint8_t m = tags_[i];
            if (m == 0) return kNone;
            if (m != t) continue;
            const Entry e = entryAt(i);
            if (e.hash == h && keyOf(e.slot1 - 1) == key) return e.slot1 - 1;
        }
    }

    // Files slot under key unless a slot already holds the key, in one probe: kNone when filed,
    // else the slot that holds it (and nothing changes).
    template <class KeyOf>
    uint32_t insertUnique(TextView key, uint32_t slot, KeyOf&& keyOf) {
        return insertUnique(key, hashOf(key), slot, keyOf);
    }
    // The same, for a key whose hashOf is h (as prefetch gave it).
    template <class KeyOf>
    uint32_t insertUnique(TextView key, uint32_t h, uint32_t slot, KeyOf&& keyOf) {
        assert(h == hashOf(key));
        if (full()) grow();
        const uint8_t t = tagOf(h);
        size_t i = home(h);
        for (;; i = next(i)) {
            const uint8_t m = tags_[i];
            if (m == 0) break;
            if (m != t) continue;
            const Entry e = entryAt(i);
            if (e.hash == h && keyOf(e.slot1 - 1) == key) return e.slot1 - 1;
        }
        tags_[i] = t;
        if (pendingCount_ == kPending) writePending();
        pending_[pendingCount_++] = Pending{static_cast<uint32_t>(i), Entry{h, slot + 1}};
        ++size_;
        return kNone;
    }

    // Asks the cache for the byte where a look-up or filing of key starts, so that one made soon
    // after does not wait for memory; gives hashOf(key). Changes nothing (the table may still
    // grow before then, which only makes the fetch useless).
    uint32_t prefetch(TextView key) const {
        const uint32_t h = hashOf(key);
        if (!table_.empty()) __builtin_prefetch(&tags_[home(h)], 1, 3);
        return h;
    }

    // Room for `count` keys in all without growing again.
    void reserve(size_t count) {
        const size_t n = std::max<size_t>(16, count + count / 2 + 1);
        if (n > entries_) rehash(n);
    }

    // Adds slot under key; the caller has made sure no slot holds the key yet.
    void insert(TextView key, uint32_t slot) {
        if (full()) grow();
        place(Entry{hashOf(key), slot + 1});
        ++size_;
    }

    // Removes the entry of slot, filed under key.
    void erase(TextView key, uint32_t slot) {
        if (table_.empty()) return;
        writePending();
        uint32_t h = hashOf(key);
        size_t i = home(h);
        for (;; i = next(i)) {
            if (tags_[i] == 0) return;
            if (table_[i].slot1 == slot + 1) break;
        }
        // Backward shift: pull later entries of the probe run into the hole.
        size_t hole = i;
        for (size_t j = next(hole); tags_[j] != 0; j = next(j)) {
            const size_t at = home(table_[j].hash);
            bool movable = (hole <= j) ? (at <= hole || at > j) : (at <= hole && at > j);
            if (movable) {
                table_[hole] = table_[j];
                tags_[hole] = tags_[j];
                hole = j;
            }
        }
        table_[hole] = Entry{};
        tags_[hole] = 0;
        --size_;
    }

    void clear() {
        std::vector<Entry>().swap(table_);
        std::vector<uint8_t>().swap(tags_);
        pendingCount_ = 0;
        entries_ = 0;
        size_ = 0;
    }
    size_t size() const { return size_; }
    size_t bytes() const { return table_.capacity() * sizeof(Entry) + tags_.capacity(); }

  private:
    struct Entry {
        uint32_t hash = 0;
        uint32_t slot1 = 0;  // slot + 1; 0 marks a free entry
    };
    size_t home(uint32_t h) const {
        return static_cast<size_t>((static_cast<uint64_t>(h) * entries_) >> 32);
    }
    size_t next(size_t i) const { return i + 1 == entries_ ? 0 : i + 1; }
    // A new key's entry is not written at once: the entries of the last new keys wait in a short
    // list and are written together. Filing a key then touches only its byte; a random write into
    // entries that are not in the cache holds up every write the program makes after it until the
    // entry's memory arrives, while a run of such writes waits for all of them at once.
    struct Pending {
        uint32_t at;
        Entry e;
    };
    static constexpr uint32_t kPending = 128;
    void writePending() {
        for (uint32_t k = 0; k < pendingCount_; ++k) table_[pending_[k].at] = pending_[k].e;
        pendingCount_ = 0;
    }
    // The entry at i (taken), waiting or written.
    Entry entryAt(size_t i) const {
        for (uint32_t k = pendingCount_; k-- > 0;)
            if (pending_[k].at == i) return pending_[k].e;
        return table_[i];
    }
    // The byte of a taken entry: seven bits of its hash (not the ones home() uses), never 0.
    static uint8_t tagOf(uint32_t h) { return static_cast<uint8_t>(0x80u | (h & 0x7Fu)); }
    // Another key would take the load past 2/3 (an empty table is full).
    bool full() const { return (size_ + 1) * 3 > entries_ * 2; }
    void place(Entry e) {
        size_t i = home(e.hash);
        while (tags_[i] != 0) i = next(i);
        table_[i] = e;
        tags_[i] = tagOf(e.hash);
    }
    void grow() { rehash(table_.empty() ? 16 : table_.size() * 2); }
    void rehash(size_t n) {
        writePending();
        std::vector<Entry> old;
        old.swap(table_);
        table_.assign(n, Entry{});
        tags_.assign(n, 0);
        entries_ = n;
        for (const Entry& e : old)
            if (e.slot1 != 0) place(e);
    }

    std::vector<Entry> table_;
    std::vector<uint8_t> tags_;  // beside table_: 0 for a free entry, else tagOf its hash
    Pending pending_[kPending];
    uint32_t pendingCount_ = 0;
    size_t entries_ = 0;         // table_.size(), tags_.size()
    size_t size_ = 0;
};

}  // namespace zt::detail
