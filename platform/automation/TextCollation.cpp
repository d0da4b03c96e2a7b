/*
 * Orders texts through one shared ICU collator, either by comparing two directly or by turning
 * each into a byte key that can be compared later without ICU. The first call to instance() opens
 * and configures the collator, and later calls use that same handle, so both ways follow the same
 * strength and normalisation. The key writers hand ICU a buffer and repeat with the size it
 * reports when the buffer was too small.
 */
#include "platform/automation/TextCollation.h"

#include <unicode/ucol.h>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"

namespace zt {

struct TextCollator::Impl {
    UCollator* coll = nullptr;
};

const TextCollator& TextCollator::instance() {
    // A constructor that throws leaves the static uninitialised, which is why a later call opens
    // the collator afresh.
    static const TextCollator c;
    return c;
}

TextCollator::TextCollator() : impl_(new Impl) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->coll = ucol_open("", &status);  // the root rules
    if (U_SUCCESS(status)) ucol_setStrength(impl_->coll, UCOL_SECONDARY);
    if (U_SUCCESS(status))
        ucol_setAttribute(impl_->coll, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    if (U_FAILURE(status)) {
        // The destructor does not run for an object whose constructor throws, so the handle and
        // impl_ are released here.
        if (impl_->coll) ucol_close(impl_->coll);
        delete impl_;
        raiseError(err::kInternalError, u"TextCollation",
                   u"The text collation cannot be opened: " + fromUtf8(u_errorName(status)));
    }
}

TextCollator::~TextCollator() {
    ucol_close(impl_->coll);
    delete impl_;
}

namespace {
int32_t length(TextView s) { return static_cast<int32_t>(s.size()); }
}  // namespace

int TextCollator::compare(TextView a, TextView b) const {
    UCollationResult r = ucol_strcoll(impl_->coll, a.data(), length(a), b.data(), length(b));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

void TextCollator::appendSortKey(TextView s, std::string& out) const {
    const size_t start = out.size();
    // A first guess: 3 units give room for 28 bytes, and if the key needs 40, the second pass runs
    // with exactly 40.
    size_t room = s.size() * 4 + 16;
    for (;;) {
        out.resize(start + room);
        const int32_t needed =
            ucol_getSortKey(impl_->coll, s.data(), length(s),
                            reinterpret_cast<uint8_t*>(&out[start]), static_cast<int32_t>(room));
        if (needed <= static_cast<int32_t>(room)) {
            // The key's length includes its terminating zero byte, which is dropped.
            out.resize(start + (needed > 0 ? static_cast<size_t>(needed - 1) : 0));
            return;
        }
        room = static_cast<size_t>(needed);
    }
}

std::string TextCollator::sortKey(TextView s) const {
    std::string key;
    appendSortKey(s, key);
    return key;
}

size_t TextCollator::sortKeyInto(TextView s, std::vector<uint8_t>& out) const {
    // out is never shrunk, so a caller can reuse it; bytes past the returned length are not part
    // of the key.
    if (out.size() < 64) out.resize(64);
    for (;;) {
        const int32_t n = ucol_getSortKey(impl_->coll, s.data(), length(s), out.data(),
                                          static_cast<int32_t>(out.size()));
        if (n <= static_cast<int32_t>(out.size())) return n > 0 ? static_cast<size_t>(n) : 0;
        out.resize(static_cast<size_t>(n));
    }
}

}  // namespace zt
