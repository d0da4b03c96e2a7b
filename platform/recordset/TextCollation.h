#pragma once
#pragma GCC visibility push(default)
// The one text order of the platform: ICU collation with the root (language-neutral) rules at
// secondary strength, so that case is ignored ("abc" equals "ABC") while accents still count
// ("e" < "é" < "f"). The record source's Sort and the list view's own text sort both use these
// functions, so a text column sorts the same way whichever of the two orders it.
//
// The collator is created once per process on first use and shared; the functions are not meant
// to be called from several threads at once (the platform runs on one user-interface thread).

#include <cstdint>
#include <string>

#include "platform/automation/Text.h"

namespace zt {

// < 0, 0 or > 0 as a sorts before, equal to or after b.
int compareText(TextView a, TextView b);

// Appends the binary sort key of s to out. Comparing two keys byte by byte (memcmp over the
// shorter length, then the shorter first) gives the same order as compareText; keys contain no
// zero byte except their terminating one, which is not appended.
void appendSortKey(TextView s, std::string& out);
std::string sortKey(TextView s);

}  // namespace zt

#pragma GCC visibility pop
