#pragma once
// The fill's table of date texts (see FillDateTexts below). Internal to the control's fill.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/automation/Conversions.h"
#include "platform/automation/DateFormat.h"

namespace zt {

// The texts of dates, kept for the dates a fill meets again: a date column mostly repeats a few
// thousand days, and making a date's text costs more than finding it. An open-addressing table of (instant, header position; -1 for
// the plain text) whose texts live in chunks that never move, so a text found stays valid for
// the whole fill. Bounded: past its bound a date's text is made into the caller's `spare` and the
// view points there. With the column's pattern compiled once, making a date's text still costs
// about a third more than finding it (instructions of a fill of 100,000 rows with one date
// column), so the table stays.
class FillDateTexts {
  public:
    // At most maxTexts texts are kept (the default holds the plain and one formatted text of
    // every day of more than a century).
    explicit FillDateTexts(size_t maxTexts = kMaxTexts) : maxTexts_(maxTexts) {}

    TextView formatted(Date d, int32_t p, const DatePattern& format, Text& spare) {
        return get(d, p, spare, [&] { return format.format(d); });
    }
    TextView plain(Date d, Text& spare) {
        return get(d, -1, spare, [&] { return plainText(d); });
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
        uint64_t bits;
        std::memcpy(&bits, &d.serial, sizeof bits);
        size_t i = 0;
        if (!table_.empty()) {
            const size_t mask = table_.size() - 1;
            for (i = hashOf(bits, p) & mask;; i = (i + 1) & mask) {
                const Entry& e = table_[i];
                if (!e.text) break;
                if (e.bits == bits && e.p == p) return TextView(e.text, e.length);
            }
        }
        spare = make();
        if (count_ >= maxTexts_ || spare.size() > kChunk) return spare;
        if (chunks_.empty() || kChunk - used_ < spare.size()) {
            chunks_.push_back(std::make_unique<char16_t[]>(kChunk));
            used_ = 0;
        }
        char16_t* text = chunks_.back().get() + used_;
        std::copy(spare.begin(), spare.end(), text);
        used_ += spare.size();
        // (An empty text still points into its chunk: a null text marks a free entry.)
        const Entry entry{bits, text, p, static_cast<uint32_t>(spare.size())};
        if ((count_ + 1) * 2 > table_.size())
            grow(entry);
        else
            table_[i] = entry;
        ++count_;
        return TextView(text, spare.size());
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
    size_t used_ = 0;  // units used in the last chunk
    size_t count_ = 0;
    size_t maxTexts_;
};

}  // namespace zt
