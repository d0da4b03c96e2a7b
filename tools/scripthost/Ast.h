#pragma once
// The syntax tree of a script: expressions and statements of one line each. Built by Parser.h,
// run by Interpreter.h. Names keep their spelling; the interpreter matches them without regard to
// case.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Variant.h"

namespace zt::script {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    enum class Kind {
        Literal,   // value
        Variable,  // name
        Member,    // target.name (no argument list)
        Call,      // target(args): a member with arguments, a default member, a function
        Unary,     // op target: "-", "not"
        Binary,    // target op rhs: or and = <> < > <= >= is & + - * /
        Missing,   // an argument left out: f(1, , 3)
    };
    Kind kind = Kind::Literal;
    Variant value;
    std::string name;  // variable or member name; operator of Unary / Binary (lower case)
    ExprPtr target;
    ExprPtr rhs;
    std::vector<ExprPtr> args;
    // The expression's source text, for messages: a view into its statement's `source`, valid
    // while the statement lives (every node keeps a position in the line, not a copy of it).
    std::string_view text;
    int height = 1;  // the longest path from this node to a leaf, counting both ends
};

struct Stmt;
using StmtPtr = std::shared_ptr<Stmt>;  // shared: event handlers keep their statement alive

struct Stmt {
    // The source line, shared by the statement, its nested statements and their expressions.
    std::shared_ptr<const std::string> source;
    enum class Kind {
        Assign,    // [set] target = value
        Call,      // [call] target [args]
        Create,    // create <progid> [name]
        LoadForm,  // load form "<file>" [design] [as name]
        Print,     // print expr, ...
        Echo,      // echo expr, ...
        Expect,    // expect expr
        Trace,     // trace obj / untrace obj
        On,        // on obj.Event[(params)] [statement]
        Input,     // click / dblclick / key / header / mousedown / check / type / choose / scroll /
                   // about
        Dump,      // dump lv
        Rows,      // rows lv
        ForEach,   // for each name in expr statement
        ForRange,  // for name = first to last statement
        Empty,     // a blank or comment line
    };
    Kind kind = Kind::Empty;
    int line = 0;
    bool tryOn = false;   // "try": an error is printed and the script goes on
    bool isSet = false;   // Assign with "set"; Trace: true for trace, false for untrace
    bool design = false;  // LoadForm at design time
    std::string name;   // Create: progid; LoadForm: variable; On: event; Input: kind; ForEach: var
    std::string name2;  // Create: the control's name
    ExprPtr target;     // Assign / Call / Trace / On / Input / Dump / Rows / ForEach / LoadForm
    ExprPtr value;      // Assign value; Expect expression
    std::vector<ExprPtr> args;        // Call without parentheses; Print; Input operands
    std::vector<std::string> params;  // On: parameter names (empty: the declared ones)
    bool hasParams = false;
    int modifiers = 0;  // Input: shift state
    StmtPtr body;       // On / ForEach
};

}  // namespace zt::script
