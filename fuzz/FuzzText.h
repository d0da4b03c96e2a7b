#pragma once
// Texts from fuzzer bytes: an input whose first byte is odd is taken as UTF-16 units (so lone
// surrogates and any unit occur), any other as UTF-8.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/automation/Text.h"

namespace zt::fuzz {

inline Text textFromBytes(const uint8_t* data, size_t size) {
    if (size > 0 && (data[0] & 1)) {
        Text t;
        for (size_t i = 1; i + 1 < size; i += 2)
            t.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        return t;
    }
    return fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace zt::fuzz
