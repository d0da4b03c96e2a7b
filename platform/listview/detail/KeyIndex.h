#pragma once
// The key index of the row store: an open-addressing hash table from a key's hash to a row slot,
// 8 bytes an entry, the keys themselves living in the rows. Linear probing with backward-shift
// deletion, so removals leave no tombstones. A hash finds its home entry by multiplication
// (h * size / 2^32), so the table can have any size: reserve() makes room for a known count at a
// load of 2/3 (a power of two would leave a million keys in 2^21 entries, under half full), and
// the table doubles when another key would take it past that load.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "platform/automation/Text.h"

namespace zt::detail {

class KeyIndex {
  public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    KeyIndex() = default;
    KeyIndex(const KeyIndex&) = delete;
    KeyIndex& operator=(const KeyIndex&) = delete;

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
        if (entries_ == 0) return kNone;
        uint32_t h = hashOf(key);
        for (size_t i = home(h);; i = next(i)) {
            const Entry& e = table_[i];
            if (e.slot1 == 0) return kNone;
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
        size_t i = home(h);
        for (;; i = next(i)) {
            const Entry& e = table_[i];
            if (e.slot1 == 0) break;
            if (e.hash == h && keyOf(e.slot1 - 1) == key) return e.slot1 - 1;
        }
        table_[i] = Entry{h, slot + 1};
        ++size_;
        return kNone;
    }

    // Asks the cache for the entry where a look-up or filing of key starts, so that one made soon
    // after does not wait for memory; gives hashOf(key). Changes nothing (the table may still
    // grow before then, which only makes the fetch useless).
    uint32_t prefetch(TextView key) const {
        const uint32_t h = hashOf(key);
        if (entries_ != 0) __builtin_prefetch(&table_[home(h)], 1, 1);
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
        if (entries_ == 0) return;
        uint32_t h = hashOf(key);
        size_t i = home(h);
        for (;; i = next(i)) {
            if (table_[i].slot1 == 0) return;
            if (table_[i].slot1 == slot + 1) break;
        }
        // Backward shift: pull later entries of the probe run into the hole.
        size_t hole = i;
        for (size_t j = next(hole); table_[j].slot1 != 0; j = next(j)) {
            const size_t at = home(table_[j].hash);
            bool movable = (hole <= j) ? (at <= hole || at > j) : (at <= hole && at > j);
            if (movable) {
                table_[hole] = table_[j];
                hole = j;
            }
        }
        table_[hole] = Entry{};
        --size_;
    }

    void clear() {
        Table().swap(table_);
        entries_ = 0;
        size_ = 0;
    }
    size_t size() const { return size_; }
    size_t bytes() const { return entries_ * sizeof(Entry); }

  private:
    struct Entry {
        uint32_t hash = 0;
        uint32_t slot1 = 0;  // slot + 1; 0 marks a free entry
    };
    size_t home(uint32_t h) const {
        return static_cast<size_t>((static_cast<uint64_t>(h) * entries_) >> 32);
    }
    size_t next(size_t i) const { return i + 1 == entries_ ? 0 : i + 1; }
    // Another key would take the load past 2/3 (an empty table is full).
    bool full() const { return (size_ + 1) * 3 > entries_ * 2; }
    void place(Entry e) {
        size_t i = home(e.hash);
        while (table_[i].slot1 != 0) i = next(i);
        table_[i] = e;
    }
    void grow() { rehash(entries_ == 0 ? 16 : entries_ * 2); }
    void rehash(size_t n) {
        Table old(n);
        old.swap(table_);
        const size_t oldEntries = entries_;
        entries_ = n;
        for (size_t i = 0; i < oldEntries; ++i)
            if (old[i].slot1 != 0) place(old[i]);
    }

    // The entries, all free (zero) when made. Each filing and look-up lands on a random entry;
    // over a table of megabytes that is a translation miss as well as a cache miss unless the
    // kernel backs it with large pages. So a table of 4 MiB or more is mapped on its own, aligned
    // to a large page and advised before it is first written: memory the heap hands back again
    // is already mapped in small pages, which the advice would not change (a list filled after
    // another list was dropped got a table of small pages). Fresh pages are zero, so a new table
    // is not written until keys are filed. Where the system refuses, the heap serves it.
    class Table {
      public:
        Table() = default;
        explicit Table(size_t n) {
            const size_t bytes = n * sizeof(Entry);
            if (bytes >= 2 * kLarge) {
                const size_t rounded = (bytes + kLarge - 1) & ~(kLarge - 1);
                const size_t length = rounded + kLarge;
                void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (base != MAP_FAILED) {
                    const uintptr_t from =
                        (reinterpret_cast<uintptr_t>(base) + kLarge - 1) & ~(kLarge - 1);
                    madvise(reinterpret_cast<void*>(from), rounded, MADV_HUGEPAGE);
                    entries_ = reinterpret_cast<Entry*>(from);
                    mapped_ = base;
                    mappedLength_ = length;
                    return;
                }
            }
            entries_ = static_cast<Entry*>(std::calloc(n, sizeof(Entry)));
            if (!entries_) throw std::bad_alloc();
        }
        Table(const Table&) = delete;
        Table& operator=(const Table&) = delete;
        ~Table() {
            if (mapped_)
                munmap(mapped_, mappedLength_);
            else
                std::free(entries_);
        }
        void swap(Table& other) noexcept {
            std::swap(entries_, other.entries_);
            std::swap(mapped_, other.mapped_);
            std::swap(mappedLength_, other.mappedLength_);
        }
        Entry& operator[](size_t i) { return entries_[i]; }
        const Entry& operator[](size_t i) const { return entries_[i]; }

      private:
        static constexpr uintptr_t kLarge = uintptr_t(2) << 20;
        Entry* entries_ = nullptr;
        void* mapped_ = nullptr;  // the mapping entries_ lies in, when mapped on its own
        size_t mappedLength_ = 0;
    };

    Table table_;
    size_t entries_ = 0;  // the table's entries
    size_t size_ = 0;
};

}  // namespace zt::detail
