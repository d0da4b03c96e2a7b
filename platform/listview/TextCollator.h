#pragma once
#pragma GCC visibility push(default)
// The collation of the list view's own text sort: ICU's root collation at secondary strength, so
// letter case is ignored and accents are not ("a" = "A" < "á" < "b"); digits compare as text
// ("10" < "2" < "9"). One collator is shared by the whole process; it is not thread-safe, which
// matches the single user-interface thread everything here runs on.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation/Text.h"

namespace zt {

class TextCollator {
  public:
    static TextCollator& instance();

    // Negative, zero or positive as a sorts before, with or after b.
    int compare(TextView a, TextView b) const;
    // A byte string whose plain comparison orders as compare() does; for sorting many texts.
    std::string sortKey(TextView s) const;
    // The sort key of s with its terminating 0 (ICU keys hold no other 0 byte) written to out,
    // which is grown when it is too small; returns the key's length including the 0.
    size_t sortKeyInto(TextView s, std::vector<uint8_t>& out) const;

    TextCollator(const TextCollator&) = delete;
    TextCollator& operator=(const TextCollator&) = delete;
    ~TextCollator();

  private:
    TextCollator();
    struct Impl;
    Impl* impl_;
};

}  // namespace zt

#pragma GCC visibility pop
