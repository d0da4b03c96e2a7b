#pragma once
#pragma GCC visibility push(default)
// Text of the automation run time: counted UTF-16 strings. Positions and lengths are UTF-16 code
// units. "Without regard to case" means both sides upper-cased by simple Unicode case mapping,
// code point by code point, so a text never changes length when it is upper-cased.

#include <string>
#include <string_view>

namespace zt {

using Text = std::u16string;
using TextView = std::u16string_view;

// Simple (one-to-one) upper-case mapping of every code point; lone surrogates are kept as they are.
Text toUpper(TextView s);
// Both sides upper-cased and compared unit by unit.
bool equalsNoCase(TextView a, TextView b);
// Lower-case counterpart of toUpper (simple mapping).
Text toLower(TextView s);

// UTF-8 at the edges. Lone surrogates become U+FFFD; invalid UTF-8 sequences become U+FFFD.
std::string toUtf8(TextView s);
Text fromUtf8(std::string_view s);

// Left, right and middle parts by UTF-16 position; counts past the end are clipped, so these never
// fail. mid() takes a 1-based start as the platform's string functions do.
Text left(TextView s, size_t count);
Text right(TextView s, size_t count);
Text mid(TextView s, size_t start1, size_t count = TextView::npos);

// Spaces (U+0020 only) removed from both ends, from the start, or from the end.
Text trim(TextView s);
Text trimLeft(TextView s);
Text trimRight(TextView s);

// Decimal text of a whole number.
Text decimalText(long long value);

}  // namespace zt

#pragma GCC visibility pop
