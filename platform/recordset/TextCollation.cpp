/*
 * Orders UTF-16 text through one shared ICU collator, either by comparing two texts directly or by
 * turning a text into bytes that sort the same way. Both routes fetch the collator from the same
 * function, which sets its strength and normalisation once, so direct comparisons and stored keys
 * cannot drift apart.
 */
#include "platform/recordset/TextCollation.h"

#include <unicode/ucol.h>

#include <cassert>
#include <memory>

namespace zt {

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

// Root rules, secondary strength: letters and accents count, case does not.
UCollator* collator() {
    static std::unique_ptr<UCollator, CollatorCloser> shared = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("", &status);
        assert(U_SUCCESS(status) && "the root collator is part of every ICU data set");
        ucol_setStrength(c, UCOL_SECONDARY);
        // Normalisation makes composed and decomposed accents ("é" and "e" + U+0301) equal.
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        return std::unique_ptr<UCollator, CollatorCloser>(c);
    }();
    return shared.get();
}

int32_t length(TextView s) { return static_cast<int32_t>(s.size()); }

}  // namespace

int compareText(TextView a, TextView b) {
    UCollationResult r =
        ucol_strcoll(collator(), reinterpret_cast<const UChar*>(a.data()), length(a),
                     reinterpret_cast<const UChar*>(b.data()), length(b));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

void appendSortKey(TextView s, std::string& out) {
    // Bytes already in out are kept: writing and resizing touch only what lies from start on.
    const size_t start = out.size();
    // A first guess, 3 * 4 + 16 = 28 bytes for "abc". If the key is longer, ucol_getSortKey
    // returns the full size it needs, and the second pass runs with exactly that room.
    size_t room = s.size() * 4 + 16;
    for (;;) {
        out.resize(start + room);
        int32_t needed =
            ucol_getSortKey(collator(), reinterpret_cast<const UChar*>(s.data()), length(s),
                            reinterpret_cast<uint8_t*>(&out[start]), static_cast<int32_t>(room));
        if (needed <= static_cast<int32_t>(room)) {
            // The key's length includes its terminating zero byte, which is dropped.
            out.resize(start + (needed > 0 ? needed - 1 : 0));
            return;
        }
        room = static_cast<size_t>(needed);
    }
}

std::string sortKey(TextView s) {
    std::string key;
    appendSortKey(s, key);
    return key;
}

}  // namespace zt
