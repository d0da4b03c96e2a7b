#pragma once
// A 16-byte text for the row store: up to seven UTF-16 units are kept inline (most cell texts,
// every row key of the form "~1234567", every picture key), longer texts on the heap. The empty
// text costs nothing beyond the 16 bytes.

#include <cstdint>
#include <cstring>

#include "platform/automation/Text.h"

namespace zt::detail {

class SmallText {
public:
    static constexpr size_t kInline = 7;

    SmallText() { clearRaw(); }
    explicit SmallText(TextView s) { assignRaw(s); }
    SmallText(const SmallText& o) { assignRaw(o.view()); }
    SmallText(SmallText&& o) noexcept {
        std::memcpy(raw_, o.raw_, sizeof raw_);
        o.clearRaw();
    }
    SmallText& operator=(const SmallText& o) {
        if (this != &o) assign(o.view());
        return *this;
    }
    SmallText& operator=(SmallText&& o) noexcept {
        if (this != &o) {
            release();
            std::memcpy(raw_, o.raw_, sizeof raw_);
            o.clearRaw();
        }
        return *this;
    }
    ~SmallText() { release(); }

    void assign(TextView s) {
        if (s.data() >= begin() && s.data() < begin() + size()) {  // assigning from itself
            Text copy(s);
            release();
            assignRaw(copy);
            return;
        }
        release();
        assignRaw(s);
    }

    TextView view() const { return TextView(begin(), size()); }
    Text text() const { return Text(view()); }
    bool empty() const { return size() == 0; }
    size_t size() const {
        uint16_t m = marker();
        if (m != kHeapMarker) return m;
        uint32_t len;
        std::memcpy(&len, raw_ + 8, 4);
        return len;
    }
    bool operator==(TextView s) const { return view() == s; }

private:
    static constexpr uint16_t kHeapMarker = 0xFFFF;

    uint16_t marker() const {
        uint16_t m;
        std::memcpy(&m, raw_ + 14, 2);
        return m;
    }
    const char16_t* begin() const {
        if (marker() != kHeapMarker) return reinterpret_cast<const char16_t*>(raw_);
        char16_t* p;
        std::memcpy(&p, raw_, sizeof p);
        return p;
    }
    void clearRaw() { std::memset(raw_, 0, sizeof raw_); }
    void assignRaw(TextView s) {
        clearRaw();
        if (s.size() <= kInline) {
            if (!s.empty()) std::memcpy(raw_, s.data(), s.size() * 2);
            uint16_t m = static_cast<uint16_t>(s.size());
            std::memcpy(raw_ + 14, &m, 2);
            return;
        }
        char16_t* p = new char16_t[s.size()];
        std::memcpy(p, s.data(), s.size() * 2);
        uint32_t len = static_cast<uint32_t>(s.size());
        std::memcpy(raw_, &p, sizeof p);
        std::memcpy(raw_ + 8, &len, 4);
        uint16_t m = kHeapMarker;
        std::memcpy(raw_ + 14, &m, 2);
    }
    void release() {
        if (marker() == kHeapMarker) {
            char16_t* p;
            std::memcpy(&p, raw_, sizeof p);
            delete[] p;
        }
        clearRaw();
    }

    alignas(8) unsigned char raw_[16];
};

static_assert(sizeof(SmallText) == 16);

}  // namespace zt::detail
