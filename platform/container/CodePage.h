#pragma once
#pragma GCC visibility push(default)
// Text in a declared code page, converted with ICU. Code page numbers follow the platform's
// numbering: 65001 is UTF-8, 1250 .. 1258 the Windows code pages (1251 Cyrillic), and any other
// number ICU knows as "windows-<n>" or "ibm-<n>". Only code pages in which every ASCII character
// is one byte are accepted, so that line structure survives before decoding.

#include <string>
#include <string_view>

#include "platform/automation/Text.h"

namespace zt {

inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageCyrillic = 1251;

// True when the code page is one these functions accept.
bool isSupportedCodePage(int codePage);
// Decodes bytes; a byte sequence the code page does not define is error 75 naming the 1-based
// byte offset; an unsupported code page is error 5. Nothing is replaced silently.
Text decodeCodePage(std::string_view bytes, int codePage);
// Encodes text; a character the code page cannot hold is error 75 naming the 1-based character
// position (nothing is replaced by a substitute); an unsupported code page is error 5.
std::string encodeCodePage(TextView text, int codePage);

}  // namespace zt

#pragma GCC visibility pop
