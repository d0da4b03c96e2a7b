/*
 * Works on UTF-16 text: maps and compares case through ICU, converts to and from UTF-8, and cuts
 * and trims. Positions and counts are in 16-bit units, so a supplementary character counts as two
 * and a cut can split its pair. Malformed input raises no error: lone surrogates pass through the
 * case mapping unchanged, while the conversions put U+FFFD in their place. Trimming removes plain
 * spaces, not tabs or line breaks.
 */
#include "platform/automation/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace zt {

namespace {

// The result has as many units as the input, which is what lets equalsNoCase reject texts of
// different sizes before mapping them.
template <class Map>
Text mapCodePoints(TextView s, Map map) {
    Text out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char16_t c = s[i];
        if (U16_IS_LEAD(c) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
            UChar32 cp = U16_GET_SUPPLEMENTARY(c, s[i + 1]);
            UChar32 m = map(cp);
            // Simple mappings of supplementary code points stay supplementary; keep the length.
            if (m > 0xFFFF) {
                out.push_back(U16_LEAD(m));
                out.push_back(U16_TRAIL(m));
            } else {
                out.push_back(s[i]);
                out.push_back(s[i + 1]);
            }
            i += 2;
        } else if (U16_IS_SURROGATE(c)) {
            out.push_back(c);
            ++i;
        } else {
            UChar32 m = map(static_cast<UChar32>(c));
            // A mapping outside the 16-bit range would need two units, so the original character
            // is kept instead.
            out.push_back(m <= 0xFFFF ? static_cast<char16_t>(m) : c);
            ++i;
        }
    }
    return out;
}

}  // namespace

Text toUpper(TextView s) {
    return mapCodePoints(s, [](UChar32 c) { return u_toupper(c); });
}

Text toLower(TextView s) {
    return mapCodePoints(s, [](UChar32 c) { return u_tolower(c); });
}

bool equalsNoCase(TextView a, TextView b) {
    if (a.size() != b.size()) return false;
    if (a == b) return true;
    // Simple mappings turn one character into one, so a sharp s does not equal "SS".
    return toUpper(a) == toUpper(b);
}

std::string toUtf8(TextView s) {
    std::string out;
    out.reserve(s.size());
    auto put = [&out](uint32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            // Two bytes carry 5 and 6 bits: U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (U16_IS_LEAD(c) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
            put(static_cast<uint32_t>(U16_GET_SUPPLEMENTARY(c, s[i + 1])));
            ++i;
        } else if (U16_IS_SURROGATE(c)) {
            // A lone surrogate has no UTF-8 form. The replacement is final: fromUtf8 cannot bring
            // the original unit back.
            put(0xFFFD);
        } else {
            put(c);
        }
    }
    return out;
}

Text fromUtf8(std::string_view s) {
    Text out;
    out.reserve(s.size());
    const size_t n = s.size();
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    size_t i = 0;
    while (i < n) {
        const unsigned char b = byte(i);
        uint32_t cp = b;
        size_t need = 0;
        // The smallest code point that needs this many bytes. It exposes overlong forms: C0 80
        // decodes to 0, which is below 0x80, and is rejected.
        uint32_t min = 0;
        if (b >= 0x80) {
            if ((b & 0xE0) == 0xC0) {
                need = 1;
                cp = b & 0x1F;
                min = 0x80;
            } else if ((b & 0xF0) == 0xE0) {
                need = 2;
                cp = b & 0x0F;
                min = 0x800;
            } else if ((b & 0xF8) == 0xF0) {
                need = 3;
                cp = b & 0x07;
                min = 0x10000;
            }
            // A stray continuation byte, or a lead byte from F8 up, matched no pattern above and
            // leaves need at 0.
            bool ok = need > 0;
            for (size_t k = 1; ok && k <= need; ++k) {
                if (i + k >= n || (byte(i + k) & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (byte(i + k) & 0x3F);
            }
            if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
            if (!ok) {
                cp = 0xFFFD;
                // Only the lead byte is consumed, and decoding resumes at the byte after it. E2 82
                // 41 thus gives U+FFFD for E2, another for the stray 82, and then "A".
                need = 0;
            }
        }
        if (cp > 0xFFFF) {
            out.push_back(static_cast<char16_t>(U16_LEAD(cp)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(cp)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += need + 1;
    }
    return out;
}

Text left(TextView s, size_t count) { return Text(s.substr(0, count)); }

Text right(TextView s, size_t count) {
    // Without this test the subtraction below would wrap around when count exceeds the size.
    if (count >= s.size()) return Text(s);
    return Text(s.substr(s.size() - count));
}

// Positions start at 1, and 0 is taken as 1: start1 = 2 and count = 2 on "abcd" give "bc". A start
// past the end gives an empty text, where substr could throw.
Text mid(TextView s, size_t start1, size_t count) {
    if (start1 == 0) start1 = 1;
    if (start1 > s.size()) return Text();
    return Text(s.substr(start1 - 1, count));
}

Text trimLeft(TextView s) {
    size_t b = 0;
    while (b < s.size() && s[b] == u' ') ++b;
    return Text(s.substr(b));
}

Text trimRight(TextView s) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == u' ') --e;
    return Text(s.substr(0, e));
}

Text trim(TextView s) { return trimLeft(trimRight(s)); }

Text decimalText(long long value) {
    std::string d = std::to_string(value);
    // The digits and the minus sign are ASCII, so each char widens directly to one UTF-16 unit.
    return Text(d.begin(), d.end());
}

}  // namespace zt
