#pragma once
#pragma GCC visibility push(default)
// The one text order of the platform: ICU collation with the root (language-neutral) rules at
// secondary strength with normalisation on, so that case is ignored ("abc" equals "ABC"),
// accents count ("e" < "é" < "f"), canonically equivalent texts are equal (composed "é" and
// "e" + U+0301; combining marks in either canonical order) and digits compare as text ("10" <
// "2"). The record source's Sort, the list view's own text sort and every other sorted list use
// it, so a text column sorts the same way whichever of them orders it.
//
// The collator is opened once per process on first use and shared; it is not meant to be used
// from several threads at once (the platform runs on one user-interface thread). When ICU
// cannot open it (its data missing), every call raises automation error 51 (kInternalError) and
// the next call tries again.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation/Text.h"

namespace zt {

class TextCollator {
  public:
    static const TextCollator& instance();

    // Negative, zero or positive as a sorts before, with or after b.
    int compare(TextView a, TextView b) const;
    // A byte string whose plain comparison orders as compare() does (no terminating 0).
    std::string sortKey(TextView s) const;
    // Appends the sort key of s (without its terminating 0) to out.
    void appendSortKey(TextView s, std::string& out) const;
    // The sort key of s with its terminating 0 (keys hold no other 0 byte) written to out, which
    // is grown when it is too small; returns the key's length including the 0.
    size_t sortKeyInto(TextView s, std::vector<uint8_t>& out) const;

    TextCollator(const TextCollator&) = delete;
    TextCollator& operator=(const TextCollator&) = delete;
    ~TextCollator();

  private:
    TextCollator();
    struct Impl;
    Impl* impl_;
};

// Shorthands for the shared collator.
inline int compareText(TextView a, TextView b) { return TextCollator::instance().compare(a, b); }
inline void appendSortKey(TextView s, std::string& out) {
    TextCollator::instance().appendSortKey(s, out);
}
inline std::string sortKey(TextView s) { return TextCollator::instance().sortKey(s); }

}  // namespace zt

#pragma GCC visibility pop
