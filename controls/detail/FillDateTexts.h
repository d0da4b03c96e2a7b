#pragma once
// The fill's table of date texts (see FillDateTexts below). Internal to the control's fill.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/automation/Conversions.h"
#include "platform/automation/DateFormat.h"

namespace zt {

// The texts of dates a fill shows. A plain text, and a formatted one that fits kRoom, is
// written into the caller's `spare` each time: over a million rows a look-up in a table of texts
// missed the cache on most rows and cost more than writing the text (a whole day's is written
// digit by digit). Longer formatted texts are kept for the dates a fill meets again: whole days
// near the first one met are found by their day in a direct table, per header position, in pages
// made as they are needed, a short text in its day's slot; other instants in an open-addressing
// table of (instant, header position). Pages and the chunks that hold the other texts never move,
// so a text found stays valid for the whole fill. Bounded: past its bound a date's text is made
// into `spare` and the view points there.
class FillDateTexts {
  public:
    // At most maxTexts texts are kept (the default holds two formatted texts of every day of
    // more than a century).
    explicit FillDateTexts(size_t maxTexts = kMaxTexts) : maxTexts_(maxTexts) {}

    // A formatted text is written straight into `spare` (which it then needs to itself until the
    // view is done with); only a text longer than kRoom goes through the table.
    TextView formatted(Date d, int32_t p, const DatePattern& format, Text& spare) {
        if (spare.size() < kRoom) spare.resize(kRoom);
        const size_t n = format.formatInto(d, spare.data(), kRoom);
        if (n <= kRoom) return TextView(spare.data(), n);
        return get(d, p, spare, [&] { return format.format(d); });
    }
    static constexpr size_t kRoom = 64;
    // The plain text of d, written into `spare` (as for formatted).
    TextView plain(Date d, Text& spare) {
        char16_t buf[19];
        const TextView t = plainTextInto(d, buf);
        spare.assign(t.data(), t.size());
        return spare;
    }

  private:
    struct Entry {
        uint64_t bits = 0;
        const char16_t* text = nullptr;  // null: a free entry
        int32_t p = 0;
        uint32_t length = 0;
    };

    template <class Make>
    TextView get(Date d, int32_t p, Text& spare, Make&& make) {
        // Whole days near the first one met are found by their day in a direct table (a fill's
        // dates are mostly such, and a direct table keeps them close together in memory); any
        // other instant through the open-addressing table.
        Slot* slot = daySlot(d, p);
        uint64_t bits = 0;
        size_t i = 0;
        if (slot) {
            if (slot->made) return slot->view();
        } else {
            std::memcpy(&bits, &d.serial, sizeof bits);
            if (!table_.empty()) {
                const size_t mask = table_.size() - 1;
                for (i = hashOf(bits, p) & mask;; i = (i + 1) & mask) {
                    const Entry& e = table_[i];
                    if (!e.text) break;
                    if (e.bits == bits && e.p == p) return TextView(e.text, e.length);
                }
            }
        }
        spare = make();
        if (count_ >= maxTexts_ || spare.size() > kChunk) return spare;
        if (slot && spare.size() <= Slot::kInline) {
            // Most dates' texts fit the slot itself: a look-up then reads one place in memory.
            ++count_;
            slot->made = 1;
            slot->length = static_cast<uint16_t>(spare.size());
            std::copy(spare.begin(), spare.end(), slot->units);
            return slot->view();
        }
        if (chunks_.empty() || kChunk - used_ < spare.size()) {
            chunks_.push_back(std::make_unique<char16_t[]>(kChunk));
            used_ = 0;
        }
        char16_t* text = chunks_.back().get() + used_;
        std::copy(spare.begin(), spare.end(), text);
        used_ += spare.size();
        ++count_;
        // (An empty text still points into its chunk: a null text marks a free entry.)
        if (slot) {
            slot->made = 1;
            slot->length = static_cast<uint16_t>(spare.size());
            slot->setFar(text, static_cast<uint32_t>(spare.size()));
            return slot->view();
        }
        const Entry entry{bits, text, p, static_cast<uint32_t>(spare.size())};
        if ((hashed_ + 1) * 2 > table_.size())
            grow(entry);
        else
            table_[i] = entry;
        ++hashed_;
        return TextView(text, spare.size());
    }

    // A day's text: in the slot itself when it fits (length <= kInline), else in a chunk, its
    // address and length kept in the slot's units. 32 bytes, so a slot never spans two cache
    // lines.
    struct alignas(32) Slot {
        static constexpr size_t kInline = 14;
        uint8_t made = 0;  // 0: not made yet
        uint8_t far = 0;   // the text is in a chunk
        uint16_t length = 0;
        char16_t units[kInline] = {};

        void setFar(const char16_t* text, uint32_t n) {
            far = 1;
            std::memcpy(units, &text, sizeof text);
            std::memcpy(reinterpret_cast<char*>(units) + sizeof text, &n, sizeof n);
        }
        TextView view() const {
            if (!far) return TextView(units, length);
            const char16_t* text;
            uint32_t n;
            std::memcpy(&text, units, sizeof text);
            std::memcpy(&n, reinterpret_cast<const char*>(units) + sizeof text, sizeof n);
            return TextView(text, n);
        }
    };
    static_assert(sizeof(Slot) == 32);
    // The direct table's slot of d for header position p (-1: the plain text), or null when d is
    // no whole day within kDays / 2 of the first whole day met (a negative zero neither: its
    // text is looked up by its own bits), or p is out of the direct table's range.
    Slot* daySlot(Date d, int32_t p) {
        const double s = d.serial;
        if (!(s >= -kDayLimit && s <= kDayLimit) || s != std::floor(s) ||
            (s == 0 && std::signbit(s)) || p < -1 || p >= kDirectPositions - 1)
            return nullptr;
        const auto day = static_cast<int64_t>(s);
        if (!based_) {
            base_ = day - static_cast<int64_t>(kDays / 2);
            based_ = true;
        }
        const auto k = static_cast<uint64_t>(day - base_);
        if (k >= kDays) return nullptr;
        const auto col = static_cast<size_t>(p + 1);
        if (pages_.size() <= col) pages_.resize(col + 1);
        auto& pages = pages_[col];
        if (pages.empty()) pages.resize(kDays / kPage);
        auto& page = pages[k / kPage];
        if (!page) page = std::make_unique<Slot[]>(kPage);
        return &page[k % kPage];
    }

    // Doubles the table (a load of at most 1/2) and files every entry and the new one anew.
    void grow(const Entry& added) {
        std::vector<Entry> old(table_.empty() ? 32 : table_.size() * 2);
        old.swap(table_);
        const size_t mask = table_.size() - 1;
        auto place = [&](const Entry& e) {
            size_t i = hashOf(e.bits, e.p) & mask;
            while (table_[i].text) i = (i + 1) & mask;
            table_[i] = e;
        };
        for (const Entry& e : old)
            if (e.text) place(e);
        place(added);
    }

    static constexpr size_t kMaxTexts = size_t{1} << 17;
    static constexpr size_t kDays = size_t{1} << 16;  // the direct table's span (179 years)
    static constexpr size_t kPage = 1024;             // days a page of the direct table
    static constexpr int32_t kDirectPositions = 64;   // header positions it serves (and plain)
    static constexpr double kDayLimit = 1e9;
    static constexpr size_t kChunk = 16384;  // UTF-16 units
    static size_t hashOf(uint64_t bits, int32_t p) {
        uint64_t x = bits ^ (static_cast<uint64_t>(static_cast<uint32_t>(p)) << 1);
        x ^= x >> 30;
        x *= 0xBF58476D1CE4E5B9ULL;
        x ^= x >> 27;
        x *= 0x94D049BB133111EBULL;
        x ^= x >> 31;
        return static_cast<size_t>(x);
    }
    std::vector<Entry> table_;
    std::vector<std::unique_ptr<char16_t[]>> chunks_;
    size_t used_ = 0;    // units used in the last chunk
    size_t count_ = 0;   // texts kept
    size_t hashed_ = 0;  // of them, in table_
    std::vector<std::vector<std::unique_ptr<Slot[]>>> pages_;  // by p + 1, then by day
    int64_t base_ = 0;   // the direct table's first day
    bool based_ = false;
    size_t maxTexts_;
};

}  // namespace zt
