/*
 * Builds in memory a 45-byte PNG whose header carries the given width and height but no pixel
 * data, so it serves readers that stop at the header, not those that decode the picture.
 */
#pragma once
// The smallest PNG the picture readers accept: signature, IHDR (with its CRC) and IEND.

#include <cstdint>
#include <string>

namespace zt::test {

inline std::string tinyPng(uint32_t width, uint32_t height) {
    auto crc = [](const std::string& data) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : data) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // The explicit length 5 keeps the zero bytes, at which a plain C string would end.
    std::string ihdr = "IHDR" + be(width) + be(height) + std::string("\x08\x06\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    // The length field counts the 13 data bytes, while the CRC also covers the four letters of the
    // chunk type.
    png += be(13) + ihdr + be(crc(ihdr));
    png += be(0) + "IEND" + be(crc("IEND"));
    return png;
}

}  // namespace zt::test
