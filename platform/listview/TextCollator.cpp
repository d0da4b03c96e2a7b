/*
 * Wraps one ICU collator, opened on first use, behind two ways to order texts: direct comparison,
 * and sort keys whose bytes can be compared many times. Both go through the same collator and
 * strength, so their orders agree.
 */
#include "platform/listview/TextCollator.h"

#include <unicode/ucol.h>

#include <stdexcept>

namespace zt {

struct TextCollator::Impl {
    UCollator* coll = nullptr;
};

TextCollator& TextCollator::instance() {
    static TextCollator c;
    return c;
}

TextCollator::TextCollator() : impl_(new Impl) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->coll = ucol_open("", &status);  // the root locale
    if (U_FAILURE(status)) throw std::runtime_error("ICU root collator is not available");
    ucol_setStrength(impl_->coll, UCOL_SECONDARY);
}

TextCollator::~TextCollator() {
    ucol_close(impl_->coll);
    delete impl_;
}

int TextCollator::compare(TextView a, TextView b) const {
    UCollationResult r = ucol_strcoll(impl_->coll, a.data(), static_cast<int32_t>(a.size()),
                                      b.data(), static_cast<int32_t>(b.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::string TextCollator::sortKey(TextView s) const {
    std::string key(s.size() * 4 + 16, '\0');
    // ICU returns the size it needs, terminator included, even when the buffer is too small, so a
    // second pass fits. A result of 0 means failure and gives an empty key.
    for (;;) {
        int32_t n = ucol_getSortKey(impl_->coll, s.data(), static_cast<int32_t>(s.size()),
                                    reinterpret_cast<uint8_t*>(key.data()),
                                    static_cast<int32_t>(key.size()));
        if (n <= static_cast<int32_t>(key.size())) {
            key.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);  // drop the terminating 0
            return key;
        }
        key.resize(static_cast<size_t>(n));
    }
}

// The buffer is meant for reuse and does not shrink, so bytes past the returned length are
// leftovers; read only that many. A return of 0 means no key was made.
size_t TextCollator::sortKeyInto(TextView s, std::vector<uint8_t>& out) const {
    if (out.size() < 64) out.resize(64);
    for (;;) {
        int32_t n = ucol_getSortKey(impl_->coll, s.data(), static_cast<int32_t>(s.size()),
                                    out.data(), static_cast<int32_t>(out.size()));
        if (n <= static_cast<int32_t>(out.size())) return n > 0 ? static_cast<size_t>(n) : 0;
        out.resize(static_cast<size_t>(n));
    }
}

}  // namespace zt
