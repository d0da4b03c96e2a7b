/*
 * Turns one line of script source into tokens in a single scan from left to right. The character
 * at the scan position picks the kind of token; that branch reads to the token's end, converts
 * numbers, texts and dates to values at once, and moves the position past what it took. Blanks and
 * comments yield no token. Nothing is kept between calls, so a text or a date cannot run on into
 * the next line.
 */
#include "tools/scripthost/Lexer.h"

#include <cctype>
#include <cstdlib>
#include <limits>

#include "platform/automation/Conversions.h"

namespace zt::script {

namespace {

// The parameter is unsigned char because std::isalpha is undefined for negative values, which a
// plain char above 0x7F may be.
bool isIdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isIdentChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// A whole number in the narrowest of the platform's kinds that holds it (Integer, Long), else a
// Double, as the platform's literals behave.
Variant wholeNumber(const std::string& digits) {
    // strtoll reports overflow through errno and does not clear it on success, so it is zeroed
    // first. 32767 gives an Integer, 32768 a Long and 2147483648 a Double. A minus sign is a token
    // of its own, so no value here is negative and only the upper limits are tested.
    errno = 0;
    char* stop = nullptr;
    long long v = std::strtoll(digits.c_str(), &stop, 10);
    if (errno == ERANGE) return Variant(std::strtod(digits.c_str(), nullptr));
    if (v <= std::numeric_limits<int16_t>::max()) return Variant(static_cast<int16_t>(v));
    if (v <= std::numeric_limits<int32_t>::max()) return Variant(static_cast<int32_t>(v));
    return Variant(static_cast<double>(v));
}

}  // namespace

std::vector<Token> tokenizeLine(std::string_view line) {
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = line.size();
    // Reading past the end gives 0, which is neither a digit nor a name character, so the
    // lookaheads below need no bounds checks of their own.
    auto at = [&](size_t k) -> unsigned char {
        return k < n ? static_cast<unsigned char>(line[k]) : 0;
    };
    while (i < n) {
        unsigned char c = at(i);
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '\'') break;                             // comment
        if (c == '#' && !std::isdigit(at(i + 1))) break;  // comment; "#2024-..." is a date
        Token t;
        t.begin = i;
        if (isIdentStart(c)) {
            size_t j = i;
            while (j < n && isIdentChar(at(j))) ++j;
            t.kind = TokenKind::Identifier;
            t.text = std::string(line.substr(i, j - i));
            i = j;
        } else if (std::isdigit(c) || (c == '.' && std::isdigit(at(i + 1)))) {
            size_t j = i;
            bool decimal = false;
            while (std::isdigit(at(j))) ++j;
            // The point belongs to the number only with a digit after it: 1.5 is one token, while
            // "1." is the number 1 and a separate point.
            if (at(j) == '.' && std::isdigit(at(j + 1))) {
                decimal = true;
                ++j;
                while (std::isdigit(at(j))) ++j;
            }
            if ((at(j) == 'e' || at(j) == 'E') &&
                (std::isdigit(at(j + 1)) ||
                 ((at(j + 1) == '+' || at(j + 1) == '-') && std::isdigit(at(j + 2))))) {
                decimal = true;
                j += 2;
                while (std::isdigit(at(j))) ++j;
            }
            // Without this check 12abc would split into a number and a name. An exponent without
            // digits, as in 2e, ends here too.
            if (isIdentChar(at(j)))
                throw SyntaxError("column " + std::to_string(i + 1) + ": malformed number");
            t.kind = TokenKind::Number;
            t.text = std::string(line.substr(i, j - i));
            t.value = decimal ? Variant(std::strtod(t.text.c_str(), nullptr)) : wholeNumber(t.text);
            i = j;
        } else if (c == '"') {
            std::string text;
            size_t j = i + 1;
            for (;;) {
                if (j >= n)
                    throw SyntaxError("column " + std::to_string(i + 1) +
                                      ": text without its closing quote");
                if (line[j] == '"') {
                    if (at(j + 1) == '"') {
                        text += '"';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                text += line[j++];
            }
            t.kind = TokenKind::String;
            t.value = Variant(fromUtf8(text));
            i = j;
        } else if (c == '#') {
            size_t j = line.find('#', i + 1);
            if (j == std::string_view::npos)
                throw SyntaxError("column " + std::to_string(i + 1) +
                                  ": date without its closing #");
            std::string_view body = line.substr(i + 1, j - i - 1);
            auto d = parseDate(fromUtf8(body));
            if (!d)
                throw SyntaxError("column " + std::to_string(i + 1) + ": #" + std::string(body) +
                                  "# is no date (write #yyyy-mm-dd# or #yyyy-mm-dd hh:nn:ss#)");
            t.kind = TokenKind::Date;
            t.value = Variant(*d);
            i = j + 1;
        } else {
            static const char* const kTwo[] = {"<>", "<=", ">="};
            t.kind = TokenKind::Symbol;
            // Two-character operators are tried first, or "<=" would come out as "<" and "=". At
            // the last byte substr gives one character, which matches none of them.
            for (const char* two : kTwo) {
                if (line.substr(i, 2) == two) t.text = two;
            }
            if (t.text.empty()) {
                if (std::string_view(".(),=<>+-*/&").find(static_cast<char>(c)) ==
                    std::string_view::npos)
                    throw SyntaxError("column " + std::to_string(i + 1) +
                                      ": unexpected character '" +
                                      std::string(1, static_cast<char>(c)) + "'");
                t.text = std::string(1, static_cast<char>(c));
            }
            i += t.text.size();
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    Token end;
    // When a comment ended the scan, i still stands at its opening mark, so an error at the End
    // token gives that column.
    end.begin = end.end = i < n ? i : n;
    out.push_back(end);
    return out;
}

}  // namespace zt::script
