/*
 * Checks conversion between byte strings in a given code page and UTF-16 text, in both directions.
 * One test compares known bytes with known text; the other expects an AutomationError for input
 * that cannot be converted exactly or for a code page that is not accepted. The error must name
 * the offending position or code page, so that a caller can find the cause.
 */
#include <gtest/gtest.h>

#include "platform/automation/AutomationError.h"
#include "platform/container/CodePage.h"

using namespace zt;

namespace {

// "Страна" in Windows-1251 and in UTF-8.
const std::string kCountry1251 = "\xD1\xF2\xF0\xE0\xED\xE0";
// Six letters take twelve bytes here but six in Windows-1251, so mixing up the two code pages
// cannot pass unnoticed.
const std::string kCountryUtf8 = "\xD0\xA1\xD1\x82\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB0";

TEST(CodePages, DecodeAndEncodeTheDeclaredCodePage) {
    struct Row {
        const char* name;
        int codePage;
        std::string bytes;
    };
    const Row rows[] = {{"Windows Cyrillic", 1251, kCountry1251}, {"UTF-8", 65001, kCountryUtf8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decodeCodePage(row.bytes, row.codePage), u"Страна");
        EXPECT_EQ(encodeCodePage(u"Страна", row.codePage), row.bytes);
    }
}

TEST(CodePages, NothingIsReplacedSilently) {
    struct Row {
        const char* name;
        std::function<void()> call;
        int32_t number;
        const char16_t* mentions;
    };
    // Positions count from one: in the first row the third byte starts a two-byte sequence that
    // "(" cannot continue, hence Byte 3.
    const Row rows[] = {
        {"broken UTF-8", [] { decodeCodePage("ab\xC3(", 65001); }, 75, u"Byte 3"},
        {"a Greek letter has no place in 1251", [] { encodeCodePage(u"Aλ", 1251); }, 75,
         u"Character 2"},
        {"an unknown code page", [] { decodeCodePage("a", 4242); }, 5, u"4242"},
        // Characters ICU would skip as default-ignorable are refused like any other.
        {"a zero-width space in 1252", [] { encodeCodePage(u"ab\u200Bc", 1252); }, 75,
         u"Character 3"},
        {"a direction mark in 1251", [] { encodeCodePage(u"\u200F", 1251); }, 75, u"Character 1"},
        {"a word joiner in 1250", [] { encodeCodePage(u"a\u2060", 1250); }, 75, u"Character 2"},
        {"a byte order mark in 1252", [] { encodeCodePage(u"x\uFEFF", 1252); }, 75, u"Character 2"},
        {"a variation selector in 1251", [] { encodeCodePage(u"Я\uFE0F", 1251); }, 75,
         u"Character 2"},
        {"an invisible operator in 1250", [] { encodeCodePage(u"\u2062", 1250); }, 75,
         u"Character 1"},
        {"UTF-16 splits lines", [] { decodeCodePage("a", 1200); }, 5, u"1200"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.call();
            // Reached only when the call returns; it records a failure without throwing, so the
            // remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), row.number);
            EXPECT_NE(e.description().find(row.mentions), Text::npos) << e.what();
        }
    }
}

}  // namespace
