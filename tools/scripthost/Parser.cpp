/*
 * Builds statements and expression trees from script text by recursive descent, one line at a
 * time. parseScript splits the source and parseLine gives each line to a LineParser, which
 * tokenizes it at construction and then moves pos_ forward through the tokens, never back.
 * simpleStatement chooses by the first word and calls itself for nested statements; expressions
 * descend from orExpr, the loosest operator, to primary. A failure leaves as a ParseError, so a
 * script with one bad line yields no statements at all.
 */
#include "tools/scripthost/Parser.h"

#include <algorithm>
#include <cctype>

namespace zt::script {

namespace {

// Keywords and operator words are compared through this copy, while variable and member names in
// the tree keep the spelling of the source.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isKeyword(const std::string& word) {
    // Has to list the words simpleStatement tests for. A word missing here would still start its
    // statement, but a variable of that name could no longer be assigned, because "word = 1" would
    // be taken for the keyword.
    static const char* const kWords[] = {
        "set",     "call", "create", "load",     "print", "echo",   "expect",    "trace",
        "untrace", "on",   "click",  "dblclick", "key",   "header", "mousedown", "check",
        "dump",    "rows", "for",    "try",      "type",  "choose", "scroll",    "about"};
    const std::string w = lower(word);
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const char* k) { return w == k; });
}

// Expressions and statements nest at most this deep in one line (a parenthesis, an operator, a
// member, an argument or a nested statement each count one level); deeper is a syntax error, so
// that neither parsing nor running a line can exhaust the stack.
constexpr int kMaxDepth = 200;

class LineParser {
  public:
    // The order of the fields matters: text_ views the string owned by source_, and tokens_ is
    // read from text_, so they must stay declared in this order. tokenizeLine may throw a
    // SyntaxError from here.
    LineParser(std::string_view text, int line)
        : source_(std::make_shared<const std::string>(text)),
          text_(*source_),
          line_(line),
          tokens_(tokenizeLine(text_)) {}

    StmtPtr statement();
    void expectEnd() {
        if (peek().kind != TokenKind::End) fail("unexpected '" + describe(peek()) + "'");
    }

  private:
    const Token& peek(size_t ahead = 0) const {
        // Looking past the last token gives End again, so callers can test ahead without counting.
        // tokenizeLine returns at least that one token, which keeps size() - 1 from wrapping.
        size_t k = std::min(pos_ + ahead, tokens_.size() - 1);
        return tokens_[k];
    }
    const Token& next() {
        const Token& t = tokens_[pos_];
        // End is returned but never passed, so pos_ stays a valid index.
        if (pos_ + 1 < tokens_.size()) ++pos_;
        return t;
    }
    bool isSymbol(const char* s, size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::Symbol && peek(ahead).text == s;
    }
    bool isWord(const char* w, size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::Identifier && lower(peek(ahead).text) == w;
    }
    bool acceptSymbol(const char* s) {
        if (!isSymbol(s)) return false;
        next();
        return true;
    }
    bool acceptWord(const char* w) {
        if (!isWord(w)) return false;
        next();
        return true;
    }
    void needSymbol(const char* s) {
        if (!acceptSymbol(s))
            fail(std::string("'") + s + "' expected before '" + describe(peek()) + "'");
    }
    std::string needIdentifier(const char* what) {
        // Keywords are Identifier tokens as well and pass here, so a member may be called Print or
        // Load.
        if (peek().kind != TokenKind::Identifier) fail(std::string(what) + " expected");
        return next().text;
    }
    static std::string describe(const Token& t) {
        return t.kind == TokenKind::End ? std::string("end of line")
                                        : std::string(t.text.empty() ? "value" : t.text);
    }
    [[noreturn]] void fail(const std::string& message) const {
        // The column is that of the next unread token, so a check that should point at a token has
        // to fail before consuming it.
        throw ParseError(line_, "column " + std::to_string(peek().begin + 1) + ": " + message);
    }
    std::string_view textFrom(size_t begin) const {
        // The text ends with the last consumed token, so blanks after it are left out. If nothing
        // was consumed since begin, that token ends before begin, and the clamp gives an empty
        // text instead of a wrapped length.
        size_t end = pos_ > 0 ? tokens_[pos_ - 1].end : begin;
        if (end < begin) end = begin;
        return text_.substr(begin, end - begin);
    }

    ExprPtr make(Expr::Kind kind, size_t begin) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        (void)begin;
        return e;
    }
    // Gives a node made of others its text and height; too high is a syntax error.
    void finish(Expr& e, size_t begin) {
        // The children must be in place before this call, since the height comes from them. Level
        // does not see operator chains: in 1 + 1 + 1 the loop adds a tree level per operator
        // without recursing, and the height is what limits that.
        e.text = textFrom(begin);
        int h = 0;
        if (e.target) h = std::max(h, e.target->height);
        if (e.rhs) h = std::max(h, e.rhs->height);
        for (const ExprPtr& a : e.args) h = std::max(h, a->height);
        e.height = h + 1;
        if (e.height > kMaxDepth) tooDeep();
    }
    [[noreturn]] void tooDeep() const {
        fail("the line nests more than " + std::to_string(kMaxDepth) + " levels deep");
    }
    // One level of the parser's own recursion, refused past the bound before it goes deeper.
    struct Level {
        // The count rises before the test, so level 200 is accepted and level 201 refused. When
        // the constructor throws, the destructor does not run and depth_ stays one high, which has
        // no effect because the exception ends the parse of the line.
        explicit Level(LineParser& p) : p_(p) {
            if (++p_.depth_ > kMaxDepth) p_.tooDeep();
        }
        ~Level() { --p_.depth_; }
        LineParser& p_;
    };
    StmtPtr newStatement() {
        auto s = std::make_shared<Stmt>();
        s->line = line_;
        // textFrom returns views into the line; sharing the string with the statement keeps it
        // alive after the parser is gone.
        s->source = source_;
        return s;
    }

    // Expressions, lowest precedence first.
    ExprPtr expression() { return orExpr(); }
    ExprPtr binaryLevel(ExprPtr (LineParser::*sub)(), std::initializer_list<const char*> ops,
                        bool words);
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr comparison();
    ExprPtr concatenation();
    ExprPtr additive();
    ExprPtr multiplicative();
    ExprPtr unary();
    ExprPtr postfix(bool spacedParenEnds = false);
    ExprPtr primary();
    std::vector<ExprPtr> argumentList(const char* closing);  // after "(" or at a bare list

    StmtPtr simpleStatement();
    StmtPtr memberStatement(StmtPtr s);
    StmtPtr inputStatement(StmtPtr s, const std::string& kind);
    int modifiers(bool mouse);

    std::shared_ptr<const std::string> source_;  // the line, kept by every statement of it
    std::string_view text_;
    int line_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int depth_ = 0;
};

ExprPtr LineParser::orExpr() {
    // begin is taken before the left operand, so a node's text covers both operands. Each round
    // wraps what was read so far: "a or b or c" becomes (a or b) or c. The other binary levels
    // follow the same pattern.
    size_t begin = peek().begin;
    ExprPtr left = andExpr();
    while (isWord("or")) {
        next();
        auto e = make(Expr::Kind::Binary, begin);
        e->name = "or";
        e->target = std::move(left);
        e->rhs = andExpr();
        finish(*e, begin);
        left = std::move(e);
    }
    return left;
}

ExprPtr LineParser::andExpr() {
    size_t begin = peek().begin;
    ExprPtr left = notExpr();
    while (isWord("and")) {
        next();
        auto e = make(Expr::Kind::Binary, begin);
        e->name = "and";
        e->target = std::move(left);
        e->rhs = notExpr();
        finish(*e, begin);
        left = std::move(e);
    }
    return left;
}

ExprPtr LineParser::notExpr() {
    size_t begin = peek().begin;
    // Binds tighter than "and" but looser than the comparisons: "not a = b" negates the whole
    // comparison, and "not a and b" is (not a) and b.
    if (acceptWord("not")) {
        Level level(*this);
        auto e = make(Expr::Kind::Unary, begin);
        e->name = "not";
        e->target = notExpr();
        finish(*e, begin);
        return e;
    }
    return comparison();
}

ExprPtr LineParser::comparison() {
    size_t begin = peek().begin;
    ExprPtr left = concatenation();
    // A chain groups from the left, so 1 < 2 < 3 compares the result of 1 < 2 with 3. An "=" is a
    // comparison here; memberStatement takes off the one that assigns before it asks for an
    // expression.
    for (;;) {
        std::string op;
        if (peek().kind == TokenKind::Symbol &&
            (peek().text == "=" || peek().text == "<>" || peek().text == "<" ||
             peek().text == ">" || peek().text == "<=" || peek().text == ">="))
            op = peek().text;
        else if (isWord("is"))
            op = "is";
        if (op.empty()) return left;
        next();
        auto e = make(Expr::Kind::Binary, begin);
        e->name = op;
        e->target = std::move(left);
        e->rhs = concatenation();
        finish(*e, begin);
        left = std::move(e);
    }
}

ExprPtr LineParser::concatenation() {
    size_t begin = peek().begin;
    ExprPtr left = additive();
    // Binds looser than "+" and "-", so "n" & 1 + 2 joins the text with the sum 1 + 2.
    while (isSymbol("&")) {
        next();
        auto e = make(Expr::Kind::Binary, begin);
        e->name = "&";
        e->target = std::move(left);
        e->rhs = additive();
        finish(*e, begin);
        left = std::move(e);
    }
    return left;
}

ExprPtr LineParser::additive() {
    size_t begin = peek().begin;
    ExprPtr left = multiplicative();
    // The right operand comes from the tighter level, not from this one, which keeps subtraction
    // left to right: 10 - 3 - 2 is (10 - 3) - 2.
    while (isSymbol("+") || isSymbol("-")) {
        std::string op = next().text;
        auto e = make(Expr::Kind::Binary, begin);
        e->name = op;
        e->target = std::move(left);
        e->rhs = multiplicative();
        finish(*e, begin);
        left = std::move(e);
    }
    return left;
}

ExprPtr LineParser::multiplicative() {
    size_t begin = peek().begin;
    ExprPtr left = unary();
    // Both operands come from unary, so 2 * -3 needs no parentheses, and -a * b is (-a) * b.
    while (isSymbol("*") || isSymbol("/")) {
        std::string op = next().text;
        auto e = make(Expr::Kind::Binary, begin);
        e->name = op;
        e->target = std::move(left);
        e->rhs = unary();
        finish(*e, begin);
        left = std::move(e);
    }
    return left;
}

ExprPtr LineParser::unary() {
    size_t begin = peek().begin;
    if (acceptSymbol("-")) {
        Level level(*this);
        auto e = make(Expr::Kind::Unary, begin);
        e->name = "-";
        // The sign takes in a whole member chain: -a.b(1) negates the result of a.b(1).
        e->target = unary();
        finish(*e, begin);
        return e;
    }
    if (acceptSymbol("+")) {
        // A plus leaves no node behind, so finish does not count it and the Level alone bounds a
        // long run of them.
        Level level(*this);
        return unary();
    }
    return postfix();
}

// spacedParenEnds: a "(" after a space ends the chain instead of opening its arguments, so that
// in "click ListView1 (1 + 1)" the parenthesised expression is the row, not an argument list.
ExprPtr LineParser::postfix(bool spacedParenEnds) {
    size_t begin = peek().begin;
    ExprPtr e = primary();
    for (;;) {
        // A gap shows as the last consumed token ending before this one begins; "click List1(2)"
        // has none and still reads an argument list.
        if (spacedParenEnds && isSymbol("(") && pos_ > 0 && tokens_[pos_ - 1].end < peek().begin)
            return e;
        // Each round makes the chain so far the target of a new node: a.b(1).c is Member c on a
        // Call on Member b on Variable a.
        if (isSymbol(".")) {
            next();
            auto m = make(Expr::Kind::Member, begin);
            m->name = needIdentifier("member name after '.'");
            m->target = std::move(e);
            finish(*m, begin);
            e = std::move(m);
        } else if (isSymbol("(") &&
                   (e->kind == Expr::Kind::Variable || e->kind == Expr::Kind::Member ||
                    e->kind == Expr::Kind::Call)) {
            next();
            // Covers the arguments, whose expressions come back to postfix. The length of the
            // chain itself is limited by finish.
            Level level(*this);
            auto c = make(Expr::Kind::Call, begin);
            c->args = argumentList(")");
            c->target = std::move(e);
            finish(*c, begin);
            e = std::move(c);
        } else {
            return e;
        }
    }
}

ExprPtr LineParser::primary() {
    size_t begin = peek().begin;
    const Token& t = peek();
    switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::Date: {
            auto e = make(Expr::Kind::Literal, begin);
            e->value = next().value;
            e->text = textFrom(begin);
            return e;
        }
        case TokenKind::Identifier: {
            // The five words below are literals in any letter case, so none of them can be read as
            // a variable. Other words, keywords included, become variables here.
            const std::string w = lower(t.text);
            auto e = make(Expr::Kind::Literal, begin);
            if (w == "true")
                e->value = Variant(true);
            else if (w == "false")
                e->value = Variant(false);
            else if (w == "null")
                e->value = Variant::null();
            else if (w == "nothing")
                e->value = Variant::nothing();
            else if (w == "empty")
                e->value = Variant();
            else {
                e->kind = Expr::Kind::Variable;
                e->name = t.text;
            }
            next();
            e->text = textFrom(begin);
            return e;
        }
        case TokenKind::Symbol:
            if (t.text == "(") {
                next();
                Level level(*this);
                ExprPtr inner = expression();
                needSymbol(")");
                // Parentheses leave no node: the inner expression comes back with its own text,
                // without the brackets.
                return inner;
            }
            break;
        case TokenKind::End:
            fail("a value expected at the end of the line");
    }
    fail("a value expected before '" + describe(t) + "'");
}

std::vector<ExprPtr> LineParser::argumentList(const char* closing) {
    std::vector<ExprPtr> args;
    // A null closing means a bare list that runs to the end of the line; otherwise the caller has
    // already consumed the opening bracket.
    auto atClose = [&] { return closing ? isSymbol(closing) : peek().kind == TokenKind::End; };
    if (atClose()) {
        if (closing) next();
        return args;
    }
    for (;;) {
        // An empty place keeps its position as Missing: f(1,,3) gives 1, Missing, 3. The comma in
        // f(1,) also adds a Missing, which is dropped again below, leaving one argument.
        if (isSymbol(",") || atClose()) {
            auto m = make(Expr::Kind::Missing, peek().begin);
            args.push_back(std::move(m));
        } else {
            args.push_back(expression());
        }
        if (acceptSymbol(",")) continue;
        if (closing)
            needSymbol(closing);
        else if (!atClose())
            fail("',' or end of line expected before '" + describe(peek()) + "'");
        break;
    }
    // Arguments left out at the end are simply absent.
    while (!args.empty() && args.back()->kind == Expr::Kind::Missing) args.pop_back();
    return args;
}

int LineParser::modifiers(bool mouse) {
    int mask = 0;
    for (;;) {
        // Plus signs are skipped wherever they stand, so "shift+ctrl" and "shift ctrl" both give 1
        // | 2 = 3. A number is ORed in as a ready mask.
        if (acceptSymbol("+")) continue;
        if (peek().kind == TokenKind::Number) {
            mask |= static_cast<int>(std::strtol(next().text.c_str(), nullptr, 10));
            continue;
        }
        if (peek().kind != TokenKind::Identifier) break;
        const std::string w = lower(peek().text);
        if (w == "shift")
            mask |= 1;
        else if (w == "ctrl" || w == "control")
            mask |= 2;
        else if (w == "alt")
            mask |= 4;
        else if (mouse && (w == "left" || w == "right" || w == "middle"))
            break;
        else
            fail("shift, ctrl or alt expected, not '" + peek().text + "'");
        next();
    }
    return mask;
}

StmtPtr LineParser::inputStatement(StmtPtr s, const std::string& kind) {
    s->kind = Stmt::Kind::Input;
    s->name = kind;
    if (kind == "about") {
        // "about" alone shows the control library's own box; "about ctl" calls ctl.ShowAbout.
        if (peek().kind != TokenKind::End) s->target = postfix(/*spacedParenEnds=*/true);
        return s;
    }
    s->target = postfix(/*spacedParenEnds=*/true);
    if (kind == "type" || kind == "choose" || kind == "scroll") {
        // An operator outside parentheses is not part of the value: in type Box "a" & "b" the "&"
        // is left over and expectEnd refuses it.
        s->args.push_back(unary());
    } else if (kind == "click" && peek().kind == TokenKind::End) {
        // A click on a form control (check box, button): no row.
    } else if (kind == "click" || kind == "dblclick" || kind == "header" || kind == "check") {
        // The row is read by unary because expression would take a following plus as an addition.
        // In "click List1 2 + shift" the row is 2 and modifiers reads shift as mask 1. A computed
        // row needs parentheses.
        s->args.push_back(unary());
        if (kind == "click" || kind == "dblclick") s->modifiers = modifiers(false);
    } else if (kind == "key") {
        // A key name or a letter is its key code; anything else is a value.
        static const std::pair<const char*, int> kKeys[] = {
            {"enter", 13}, {"return", 13}, {"tab", 9},       {"escape", 27}, {"esc", 27},
            {"space", 32}, {"pageup", 33}, {"pagedown", 34}, {"end", 35},    {"home", 36},
            {"left", 37},  {"up", 38},     {"right", 39},    {"down", 40},   {"delete", 46}};
        // -1 means that no key name was found. Key names and single letters win over variables: a
        // is read as 65, while (a) starts with a symbol and so reads the variable.
        int code = -1;
        if (peek().kind == TokenKind::Identifier) {
            const std::string w = lower(peek().text);
            for (const auto& [nm, kc] : kKeys)
                if (w == nm) code = kc;
            if (code < 0 && w.size() == 1 && std::isalpha(static_cast<unsigned char>(w[0])))
                code = std::toupper(static_cast<unsigned char>(w[0]));
        }
        if (code >= 0) {
            next();
            auto e = make(Expr::Kind::Literal, 0);
            e->value = Variant(static_cast<int16_t>(code));
            // The key word was just consumed, so it is the token before pos_, and its spelling
            // becomes the literal's text.
            e->text = textFrom(tokens_[pos_ - 1].begin);
            s->args.push_back(std::move(e));
        } else {
            s->args.push_back(unary());
        }
        s->modifiers = modifiers(false);
    } else if (kind == "mousedown") {
        int button = 1;
        if (isWord("left"))
            button = 1;
        else if (isWord("right"))
            button = 2;
        else if (isWord("middle"))
            button = 4;
        else
            button = 0;
        // Zero means that no button word stood here: nothing is consumed, the left button (1) is
        // assumed, and the same token is then read as a modifier.
        if (button)
            next();
        else
            button = 1;
        auto e = make(Expr::Kind::Literal, 0);
        e->value = Variant(static_cast<int16_t>(button));
        s->args.push_back(std::move(e));
        s->modifiers = modifiers(true);
    }
    return s;
}

StmtPtr LineParser::memberStatement(StmtPtr s) {
    size_t begin = peek().begin;
    ExprPtr target = postfix();
    // postfix stops before "=", which tells an assignment from a call. A further equals sign
    // belongs to the value: x = a = b assigns the result of comparing a with b.
    if (isSymbol("=")) {
        next();
        if (target->kind != Expr::Kind::Variable && target->kind != Expr::Kind::Member &&
            target->kind != Expr::Kind::Call)
            fail("only a variable or a member can be assigned");
        s->kind = Stmt::Kind::Assign;
        s->target = std::move(target);
        s->value = expression();
        return s;
    }
    if (target->kind != Expr::Kind::Variable && target->kind != Expr::Kind::Member &&
        target->kind != Expr::Kind::Call)
        fail("a statement cannot start with a value: '" + std::string(textFrom(begin)) + "'");
    s->kind = Stmt::Kind::Call;
    // Arguments without brackets, as in obj.Move 1, 2, go into args. In obj.Move(1, 2) postfix has
    // already read them into a Call node, so they stay in the target and args is empty.
    if (peek().kind != TokenKind::End) {
        // "obj.Move (1), 2" fails here: postfix ignores the space in this use, takes (1) as the
        // complete list, and the comma is left over.
        if (target->kind == Expr::Kind::Call)
            fail("arguments after an argument list: '" + describe(peek()) + "'");
        s->args = argumentList(nullptr);
        s->hasParams = true;  // the arguments are in args
    }
    s->target = std::move(target);
    return s;
}

StmtPtr LineParser::simpleStatement() {
    // Statements nested after try, on and for come back here, so they count toward the same depth
    // as expressions.
    Level level(*this);
    auto s = newStatement();
    // A blank or comment-only line still yields a statement, left as newStatement made it; callers
    // that need a body test for Kind::Empty.
    if (peek().kind == TokenKind::End) return s;
    // A keyword followed by "=" or "." is a variable of that name (an event's "key" argument).
    std::string w = peek().kind == TokenKind::Identifier ? lower(peek().text) : std::string();
    // Clearing w makes the keyword tests below fail, so the line reaches memberStatement: "key =
    // 13" assigns to a variable, while "key List1 13" is input.
    if (!w.empty() && isKeyword(w) && (isSymbol("=", 1) || isSymbol(".", 1))) w.clear();
    if (w == "try") {
        next();
        StmtPtr inner = simpleStatement();
        if (inner->kind == Stmt::Kind::Empty) fail("a statement expected after 'try'");
        // try adds no node. It marks the statement after it and returns that one, so an enclosing
        // on or for tests the kind of the real statement.
        inner->tryOn = true;
        return inner;
    }
    if (w == "set") {
        next();
        StmtPtr a = memberStatement(s);
        // A line without "=" comes back as a Call, which is how the missing assignment is noticed.
        if (a->kind != Stmt::Kind::Assign)
            fail("'set' needs an assignment: set <target> = <object>");
        a->isSet = true;
        return a;
    }
    if (w == "call") {
        next();
        StmtPtr c = memberStatement(s);
        if (c->kind != Stmt::Kind::Call) fail("'call' needs a member call");
        return c;
    }
    if (w == "create") {
        next();
        s->kind = Stmt::Kind::Create;
        // The quoted form is needed when a part starts with a digit: in Lib.List.2 the lexer reads
        // ".2" as a number, so the dotted form below would stop after Lib.List.
        if (peek().kind == TokenKind::String) {
            s->name = toUtf8(next().value.text());
        } else {
            s->name = needIdentifier("a programmatic identifier");
            while (acceptSymbol(".")) s->name += "." + needIdentifier("a programmatic identifier");
        }
        // The word "as" may be left out: "create Lib.List as box" and "create Lib.List box" both
        // set name2 to box.
        if (acceptWord("as"))
            s->name2 = needIdentifier("a name after 'as'");
        else if (peek().kind == TokenKind::Identifier)
            s->name2 = next().text;
        return s;
    }
    if (w == "load") {
        next();
        if (!acceptWord("form")) fail("'load form \"<file>\"' expected");
        s->kind = Stmt::Kind::LoadForm;
        // unary stops before a binary operator, so a file name joined with "&" needs parentheses.
        // The options after it may come in any order and repeat; the last of a kind counts.
        s->target = unary();
        for (;;) {
            if (acceptWord("design"))
                s->design = true;
            else if (acceptWord("run"))
                s->design = false;
            else if (acceptWord("as"))
                s->name = needIdentifier("a name after 'as'");
            else
                break;
        }
        return s;
    }
    if (w == "print" || w == "echo") {
        next();
        s->kind = w == "print" ? Stmt::Kind::Print : Stmt::Kind::Echo;
        // The word alone is valid and leaves args empty, but a comma must be followed by a value,
        // since expression fails at the end of the line.
        if (peek().kind != TokenKind::End) {
            for (;;) {
                s->args.push_back(expression());
                if (!acceptSymbol(",")) break;
            }
        }
        return s;
    }
    if (w == "expect") {
        next();
        s->kind = Stmt::Kind::Expect;
        s->value = expression();
        return s;
    }
    if (w == "trace" || w == "untrace") {
        next();
        s->kind = Stmt::Kind::Trace;
        // One kind serves both words; isSet is true for trace and false for untrace.
        s->isSet = w == "trace";
        s->target = postfix();
        return s;
    }
    if (w == "dump" || w == "rows") {
        next();
        s->kind = w == "dump" ? Stmt::Kind::Dump : Stmt::Kind::Rows;
        s->target = postfix();
        return s;
    }
    if (w == "on") {
        next();
        s->kind = Stmt::Kind::On;
        // Reads up to the event name and its parameter list, if there is one. It stops at the
        // first word of the handler's statement, because a name cannot continue a chain without a
        // point.
        ExprPtr chain = postfix();
        if (chain->kind == Expr::Kind::Call && chain->target->kind == Expr::Kind::Member) {
            // "on obj.Event(a, b)": the parameter names were read as an argument list.
            s->hasParams = true;
            for (const ExprPtr& a : chain->args) {
                // The names were parsed as expressions, so each must be a plain variable. A
                // member, a literal word such as empty, or a gap as in (a,,b) is refused.
                if (a->kind != Expr::Kind::Variable)
                    fail("parameter names expected in 'on " + std::string(chain->text) + "'");
                s->params.push_back(a->name);
            }
            // The names had to be copied to params first: this assignment destroys the Call node
            // with its arguments and leaves the Member beneath it.
            chain = std::move(chain->target);
        }
        if (chain->kind != Expr::Kind::Member) fail("'on <object>.<Event> <statement>' expected");
        s->name = chain->name;
        s->target = std::move(chain->target);
        if (!s->hasParams && acceptSymbol("(")) {
            s->hasParams = true;
            if (!acceptSymbol(")")) {
                for (;;) {
                    s->params.push_back(needIdentifier("a parameter name"));
                    if (acceptSymbol(")")) break;
                    needSymbol(",");
                }
            }
        }
        StmtPtr body = simpleStatement();
        // "on obj.Event" without a statement is accepted and leaves body unset, so code that uses
        // body must allow for that.
        if (body->kind != Stmt::Kind::Empty) {
            if (body->kind == Stmt::Kind::On) fail("a handler cannot declare another handler");
            s->body = std::move(body);
        }
        return s;
    }
    if (w == "for") {
        next();
        if (!acceptWord("each")) {
            // for <name> = <first> to <last> <statement>
            s->kind = Stmt::Kind::ForRange;
            s->name = needIdentifier("'each' or a variable name");
            needSymbol("=");
            // expression stops at "to" because that word is no operator, and the last value stops
            // at the body's first word in the same way: "for i = 1 to 3 print i" gives target 1,
            // value 3 and a Print body.
            s->target = expression();
            if (!acceptWord("to")) fail("'to' expected");
            s->value = expression();
            StmtPtr body = simpleStatement();
            if (body->kind == Stmt::Kind::Empty || body->kind == Stmt::Kind::On)
                fail("a statement expected after the range");
            s->body = std::move(body);
            return s;
        }
        s->kind = Stmt::Kind::ForEach;
        s->name = needIdentifier("a variable name");
        if (!acceptWord("in")) fail("'in' expected");
        // The collection is read as a chain without operators, such as list.Items, so the word
        // after it starts the body.
        s->target = postfix();
        StmtPtr body = simpleStatement();
        if (body->kind == Stmt::Kind::Empty || body->kind == Stmt::Kind::On)
            fail("a statement expected after the collection");
        s->body = std::move(body);
        return s;
    }
    // A word added here needs a branch in inputStatement, which has no fallback: without one it
    // would read a target, and the rest of the line would be refused.
    if (w == "click" || w == "dblclick" || w == "key" || w == "header" || w == "mousedown" ||
        w == "check" || w == "type" || w == "choose" || w == "scroll" || w == "about") {
        next();
        return inputStatement(s, w);
    }
    return memberStatement(s);
}

StmtPtr LineParser::statement() {
    StmtPtr s = simpleStatement();
    // The end of the line is required only here. Nested statements return without checking, and
    // the outermost call checks once for them all.
    expectEnd();
    return s;
}

}  // namespace

StmtPtr parseLine(std::string_view text, int line) {
    try {
        LineParser p(text, line);
        return p.statement();
    } catch (const ParseError&) {
        // A ParseError already has its line and passes unchanged; what tokenizeLine throws has
        // only the column and gets its line below.
        throw;
    } catch (const SyntaxError& e) {
        throw ParseError(line, e.what());
    }
}

std::vector<StmtPtr> parseScript(std::string_view source) {
    std::vector<StmtPtr> out;
    // A UTF-8 byte-order mark is skipped.
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
    int line = 0;
    size_t start = 0;
    while (start <= source.size()) {
        size_t nl = source.find('\n', start);
        // A carriage return before the newline stays in the text, and the lexer skips it as a
        // blank.
        std::string_view text = source.substr(
            start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        ++line;
        if (nl == std::string_view::npos && text.empty() && start == source.size() && line > 1)
            break;
        // Blank lines add a statement too, so entry k of the result belongs to line k + 1.
        out.push_back(parseLine(text, line));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace zt::script
