#pragma once
// A 16-byte text for the row store: up to seven UTF-16 units are kept inline (most cell texts,
// every row key of the form "~1234567", every picture key), longer texts in a block of the
// store's BlockPool. A SmallText does not own its block: it is a plain value that the store
// copies freely, and the store gives the block back (release) when the text is replaced or its
// row removed, or drops all blocks at once when the list is cleared.
//
// A text may carry a tail (assignWithTail): up to 65,535 more units kept in the same block
// right after the text, which the store uses for a cell's text Tag (or, in binary, the date a
// Tag is the plain text of), so that a formatted date and its value cost one block. The tail is not part of the text (view, size, ==); any assign drops
// it.
//
// A shared text (share) names a block that another SmallText holds, for a long text that many
// rows show (the store keeps one such block for the list): releasing or replacing it leaves
// that block alone, and it is never written in place.

#include <cassert>
#include <cstdint>
#include <cstring>

#include "platform/automation/Text.h"
#include "platform/listview/detail/BlockPool.h"

namespace zt::detail {

class SmallText {
  public:
    static constexpr size_t kInline = 7;

    SmallText() { std::memset(raw_, 0, sizeof raw_); }

    // Replaces the text; the old block (if any) goes back to the pool. `s` must not point into
    // this text's own block.
    [[gnu::always_inline]] inline void assign(TextView s, BlockPool& pool) {
        if (marker() == kHeapMarker && s.size() == size() && tailSize() == 0) {
            // Same length: reuse the block.
            std::memmove(heapPtr(), s.data(), s.size() * 2);
            return;
        }
        release(pool);  // (which leaves the text as a new one is made)
        init(s, pool);
    }

    // The same for an empty text (as made, or released): nothing to give back, and its bytes
    // are zero already.
    [[gnu::always_inline]] inline void init(TextView s, BlockPool& pool) {
        assert(empty() && "init is for an empty text");
        if (s.size() <= kInline) {
            copyUnits(raw_, s.data(), s.size());
            setMarker(static_cast<uint16_t>(s.size()));
            return;
        }
        auto* p = static_cast<char16_t*>(pool.allocate(s.size() * 2));
        copyUnits(p, s.data(), s.size());
        auto len = static_cast<uint32_t>(s.size());
        std::memcpy(raw_, &p, sizeof p);
        std::memcpy(raw_ + 8, &len, 4);
        setMarker(kHeapMarker);
    }

    // Replaces the text with `s` followed by `tail` (1..kMaxTail units) in one block; the old
    // block (if any) goes back to the pool. Neither view may point into this text's own block.
    void assignWithTail(TextView s, TextView tail, BlockPool& pool) {
        release(pool);
        const size_t units = s.size() + tail.size();
        auto* p = static_cast<char16_t*>(pool.allocate(units * 2));
        copyUnits(p, s.data(), s.size());
        copyUnits(p + s.size(), tail.data(), tail.size());
        auto len = static_cast<uint32_t>(s.size());
        auto tailLen = static_cast<uint16_t>(tail.size());
        std::memcpy(raw_, &p, sizeof p);
        std::memcpy(raw_ + 8, &len, 4);
        std::memcpy(raw_ + 12, &tailLen, 2);
        setMarker(kHeapMarker);
    }
    // The same for a text that holds no block (a new one, or one released), with a tail of a
    // fixed N units: what a store that makes many such texts calls.
    template <size_t N>
    [[gnu::always_inline]] inline void makeWithTail(TextView s, const char16_t (&tail)[N],
                                                    BlockPool& pool) {
        static_assert(N >= 1 && N <= 0xFFFF);
        auto* p = static_cast<char16_t*>(pool.allocate((s.size() + N) * 2));
        copyUnits(p, s.data(), s.size());
        std::memcpy(p + s.size(), tail, N * 2);
        auto len = static_cast<uint32_t>(s.size());
        auto tailLen = static_cast<uint16_t>(N);
        std::memcpy(raw_, &p, sizeof p);
        std::memcpy(raw_ + 8, &len, 4);
        std::memcpy(raw_ + 12, &tailLen, 2);
        setMarker(kHeapMarker);
    }
    static constexpr size_t kMaxTail = 0xFFFF;
    // The tail, "" when there is none.
    TextView tail() const {
        if (marker() != kHeapMarker) return {};
        uint32_t len;
        uint16_t n;
        std::memcpy(&len, raw_ + 8, 4);
        std::memcpy(&n, raw_ + 12, 2);
        return TextView(heapPtr() + len, n);
    }

    // Becomes a text that names the block of `owner` (a text longer than kInline with a block of
    // its own), which must outlive it; the old block (if any) goes back to the pool.
    void share(const SmallText& owner, BlockPool& pool) {
        release(pool);
        std::memcpy(raw_, owner.raw_, 12);
        setMarker(kSharedMarker);
    }

    bool shared() const { return marker() == kSharedMarker; }

    // Empties the text and gives its block back (a shared one stays where it is).
    void release(BlockPool& pool) {
        if (marker() == kHeapMarker) pool.release(heapPtr(), (size() + tailSize()) * 2);
        std::memset(raw_, 0, sizeof raw_);
    }

    TextView view() const { return TextView(begin(), size()); }
    Text text() const { return Text(view()); }
    bool empty() const { return size() == 0; }
    size_t size() const {
        uint16_t m = marker();
        if (m < kSharedMarker) return m;
        uint32_t len;
        std::memcpy(&len, raw_ + 8, 4);
        return len;
    }
    // (Lengths first, then the units as bytes: char16_t's traits compare unit by unit.)
    bool operator==(TextView s) const {
        const size_t n = size();
        return n == s.size() && (n == 0 || std::memcmp(begin(), s.data(), n * 2) == 0);
    }

  private:
    static constexpr uint16_t kHeapMarker = 0xFFFF;

    // Copies n units (the blocks do not overlap): a text of up to 16 units in two fixed-size
    // moves that may overlap each other (a call to memcpy costs more than a short text's copy).
    [[gnu::always_inline]] static inline void copyUnits(void* to, const char16_t* from, size_t n) {
        auto* d = static_cast<unsigned char*>(to);
        const auto* f = reinterpret_cast<const unsigned char*>(from);
        const size_t bytes = n * 2;
        if (bytes >= 16 && bytes <= 32) {
            std::memcpy(d, f, 16);
            std::memcpy(d + bytes - 16, f + bytes - 16, 16);
        } else if (bytes >= 8 && bytes < 16) {
            std::memcpy(d, f, 8);
            std::memcpy(d + bytes - 8, f + bytes - 8, 8);
        } else if (bytes >= 4 && bytes < 8) {
            std::memcpy(d, f, 4);
            std::memcpy(d + bytes - 4, f + bytes - 4, 4);
        } else if (bytes == 2) {
            std::memcpy(d, f, 2);
        } else if (bytes != 0) {
            std::memcpy(d, f, bytes);
        }
    }
    static constexpr uint16_t kSharedMarker = 0xFFFE;

    uint16_t marker() const {
        uint16_t m;
        std::memcpy(&m, raw_ + 14, 2);
        return m;
    }
    void setMarker(uint16_t m) { std::memcpy(raw_ + 14, &m, 2); }
    size_t tailSize() const {
        if (marker() != kHeapMarker) return 0;
        uint16_t n;
        std::memcpy(&n, raw_ + 12, 2);
        return n;
    }
    char16_t* heapPtr() const {
        char16_t* p;
        std::memcpy(&p, raw_, sizeof p);
        return p;
    }
    const char16_t* begin() const {
        if (marker() < kSharedMarker) return reinterpret_cast<const char16_t*>(raw_);
        return heapPtr();
    }

    alignas(8) unsigned char raw_[16];
};

static_assert(sizeof(SmallText) == 16);

}  // namespace zt::detail
