#pragma once
// The lexer of the script language: one line of UTF-8 source into tokens. Identifiers are ASCII
// letters, digits and "_" (starting with a letter or "_"; bytes above 0x7F are taken too, so
// control names in other scripts work); keywords are recognised by the parser, without regard to
// case. Comments run from "'" (outside a text) or from a "#" that does not open a date to the end
// of the line. Errors are reported as SyntaxError with the byte column of the fault.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Variant.h"

namespace zt::script {

enum class TokenKind : uint8_t {
    Identifier,  // text holds the name as written
    Number,      // value holds an Integer, a Long or a Double
    String,      // value holds the text ("" inside already made one quote)
    Date,        // value holds the date
    Symbol,      // text holds one of . ( ) , = <> < > <= >= + - * / &
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    Variant value;
    size_t begin = 0;  // byte offsets in the line
    size_t end = 0;
};

// A fault in the text of a script, found before anything of its line runs.
class SyntaxError : public std::runtime_error {
  public:
    explicit SyntaxError(const std::string& message) : std::runtime_error(message) {}
};

// The tokens of one line, always ending with an End token.
std::vector<Token> tokenizeLine(std::string_view line);

}  // namespace zt::script
