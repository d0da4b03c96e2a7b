#pragma once
// Values of the script language: how print shows them, and the operators of expressions.
//
// print shows a value with its kind where the text alone would not tell it:
//   5 (Integer)  70000 (Long)  5 (LongLong)  2.5 (Double)      numbers
//   "Canada"                                                 texts, "" doubled inside
//   True  False  Null  Empty  Nothing                        as written in a script
//   #2024-05-01 10:30:00#                                    dates
//   <ListView>  <ListItem "Canada">                          objects: the type name, and the
//                                                            plain value of a default property
// echo shows the plain text of a value (a date's plain text, True, Null as Null, "" for Empty,
// the type name of an object).
//
// Operators: failures are automation errors with source "Script".
//   + - * /     numbers (Integer and Long results widen when they overflow, / gives a Double);
//               a date plus or minus a number of days is a date; + of two texts joins them
//   &           the plain texts joined (Null as "")
//   = <> < > <= >=
//               numbers by value whatever their kind; texts exactly (case-sensitive); dates by
//               instant; booleans; Empty equals 0 and ""; a number and a text that reads as a
//               number by value; two objects by identity; anything else is not equal. A Null
//               on either side gives Null.
// An object with a default member, against a value or alone under an operator other than `is`,
// stands for that member's value (a field for its Value): rs("f") = "x", rs("n") + 1.
//   is          the same object (Nothing is Nothing)
//   and or not  booleans (Null propagates as in the platform's logic)

#include <string>

#include "platform/automation/Variant.h"

namespace zt::script {

std::string formatValue(const Variant& v);
std::string echoValue(const Variant& v);

Variant unaryOp(const std::string& op, const Variant& v);
Variant binaryOp(const std::string& op, const Variant& a, const Variant& b);

// Whether a value holds (for expect): True, or a non-zero number. Null and False do not.
bool holds(const Variant& v);

}  // namespace zt::script
