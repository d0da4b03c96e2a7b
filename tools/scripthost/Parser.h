#pragma once
// The parser of the script language: every line of a script into one statement (Ast.h). The
// whole script is parsed before any of it runs, so a script with a syntax fault does nothing.

#include <string_view>
#include <vector>

#include "tools/scripthost/Ast.h"
#include "tools/scripthost/Lexer.h"

namespace zt::script {

// A fault found while parsing; line is 1-based.
class ParseError : public SyntaxError {
  public:
    ParseError(int line, const std::string& message) : SyntaxError(message), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

// One statement per line, blank and comment lines included (as Empty), in order.
std::vector<StmtPtr> parseScript(std::string_view source);
// One line (numbered `line` in messages).
StmtPtr parseLine(std::string_view text, int line);

}  // namespace zt::script
