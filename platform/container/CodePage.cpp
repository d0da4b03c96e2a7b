#include "platform/container/CodePage.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"

namespace zt {

namespace {

struct ConverterDeleter {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterDeleter>;

// A converter that stops at the first byte or character it cannot map, or null when ICU knows
// no acceptable converter for the number.
Converter openConverter(int codePage) {
    if (codePage <= 0) return nullptr;
    std::string names[2];
    if (codePage == kCodePageUtf8) {
        names[0] = "UTF-8";
    } else {
        names[0] = "windows-" + std::to_string(codePage);
        names[1] = "ibm-" + std::to_string(codePage);
    }
    for (const auto& name : names) {
        if (name.empty()) continue;
        UErrorCode status = U_ZERO_ERROR;
        Converter c(ucnv_open(name.c_str(), &status));
        if (U_FAILURE(status) || !c) continue;
        // Only code pages where ASCII is one byte each keep the line structure of a file.
        if (ucnv_getMinCharSize(c.get()) != 1 || ucnv_getType(c.get()) == UCNV_UTF7) continue;
        UChar a[] = {u'A', u'\n', u'='};
        char out[16];
        status = U_ZERO_ERROR;
        int32_t n = ucnv_fromUChars(c.get(), out, sizeof out, a, 3, &status);
        if (U_FAILURE(status) || n != 3 || out[0] != 'A' || out[1] != '\n' || out[2] != '=')
            continue;
        status = U_ZERO_ERROR;
        ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                              &status);
        if (U_FAILURE(status)) continue;
        return c;
    }
    return nullptr;
}

Converter requireConverter(int codePage) {
    Converter c = openConverter(codePage);
    if (!c)
        raiseError(err::kInvalidCall, u"CodePage",
                   u"Code page " + decimalText(codePage) + u" is not supported");
    return c;
}

}  // namespace

bool isSupportedCodePage(int codePage) { return openConverter(codePage) != nullptr; }

Text decodeCodePage(std::string_view bytes, int codePage) {
    Converter c = requireConverter(codePage);
    Text out(bytes.size() + 1, u'\0');
    const char* src = bytes.data();
    const char* srcEnd = bytes.data() + bytes.size();
    UChar* dst = out.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(c.get(), &dst, out.data() + out.size(), &src, srcEnd, nullptr, /*flush=*/true,
                   &status);
    if (U_FAILURE(status)) {
        // src stops just past the offending bytes; report the first of them.
        char bad[32];
        int8_t badLength = sizeof bad;
        UErrorCode s2 = U_ZERO_ERROR;
        ucnv_getInvalidChars(c.get(), bad, &badLength, &s2);
        if (U_FAILURE(s2)) badLength = 0;
        long long offset = static_cast<long long>(src - bytes.data()) - badLength + 1;
        if (offset < 1) offset = 1;
        raiseError(err::kFileError, u"CodePage",
                   u"Byte " + decimalText(offset) + u" is not a character of code page " +
                       decimalText(codePage));
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

std::string encodeCodePage(TextView text, int codePage) {
    Converter c = requireConverter(codePage);
    std::string out(static_cast<size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(
                        text.size() + 1, ucnv_getMaxCharSize(c.get()))),
                    '\0');
    const UChar* src = text.data();
    const UChar* srcEnd = text.data() + text.size();
    char* dst = out.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(c.get(), &dst, out.data() + out.size(), &src, srcEnd, nullptr,
                     /*flush=*/true, &status);
    if (U_FAILURE(status)) {
        UChar bad[8];
        int8_t badLength = 8;
        UErrorCode s2 = U_ZERO_ERROR;
        ucnv_getInvalidUChars(c.get(), bad, &badLength, &s2);
        if (U_FAILURE(s2)) badLength = 0;
        long long position = static_cast<long long>(src - text.data()) - badLength + 1;
        if (position < 1) position = 1;
        raiseError(err::kFileError, u"CodePage",
                   u"Character " + decimalText(position) + u" cannot be written in code page " +
                       decimalText(codePage));
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    // ICU skips default-ignorable characters (zero-width space, joiners, direction marks,
    // variation selectors, the byte order mark, ...) that a code page has no byte for, without
    // asking the stop callback. Reading the bytes back finds them: the first character the
    // bytes do not give back is the one the code page cannot hold.
    const Text back = decodeCodePage(out, codePage);
    if (back != text) {
        const size_t same = static_cast<size_t>(
            std::mismatch(text.begin(), text.end(), back.begin(), back.end()).first - text.begin());
        raiseError(err::kFileError, u"CodePage",
                   u"Character " + decimalText(static_cast<long long>(same) + 1) +
                       u" cannot be written in code page " + decimalText(codePage));
    }
    return out;
}

}  // namespace zt
