/*
 * Prints script values and works out the script's operators on them. An operand that is an object
 * is first replaced by its default member's value, then Null is dealt with, and only then does the
 * type of the two sides choose between text, date, whole-number and floating-point rules.
 * Whole-number results pass through one function that picks the result type, and failed
 * combinations through one that raises the type mismatch. The functions keep no state between
 * calls, though reading a default member runs the object's own code.
 */
#include "tools/scripthost/Values.h"

#include <cmath>
#include <limits>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/automation/Object.h"

namespace zt::script {

namespace {

// Inner quotes are doubled, so say "hi" prints as "say ""hi""". Going byte by byte is sound
// because in UTF-8 the quote's byte never occurs inside a longer character.
std::string quote(const Text& t) {
    std::string s = "\"";
    for (char c : toUtf8(t)) {
        if (c == '"')
            s += "\"\"";
        else
            s += c;
    }
    return s + "\"";
}

// The plain value of an object's default property, when it has one that reads without
// arguments and gives no object; "" otherwise. Reading must not fail the print.
std::string defaultValueOf(Object& o) {
    try {
        if (!o.dispatchTable().find(kDispidValue, InvokeKind::Get)) return {};
        Args none;
        Variant v = o.invoke(kDispidValue, InvokeKind::Get, none);
        // Stopping at an object keeps this function and formatValue from calling each other along
        // a chain of objects.
        if (v.isObject()) return {};
        return " " + formatValue(v);
    } catch (const std::exception&) {
        return {};
    }
}

// An object as an operand stands for its default member's value (a field for its Value), as
// the platform's script languages read it; an object without one stays as it is.
Variant operand(const Variant& v) {
    Variant cur = v;
    // A default member may itself give an object, so the reading repeats, but at most eight times,
    // so that objects leading back to each other cannot loop for ever. Unlike in defaultValueOf,
    // an error from the read reaches the caller.
    for (int depth = 0; depth < 8 && cur.isObject() && !cur.isNothing(); ++depth) {
        Object& o = *cur.object();
        if (!o.dispatchTable().find(kDispidValue, InvokeKind::Get)) break;
        Args none;
        cur = o.invoke(kDispidValue, InvokeKind::Get, none);
    }
    return cur;
}

bool isIntegral(VarType t) {
    return t == VarType::Int16 || t == VarType::Int32 || t == VarType::Int64 ||
           t == VarType::Bool || t == VarType::Empty;
}

[[noreturn]] void mismatch(const std::string& op, const Variant& a, const Variant& b) {
    raiseError(err::kTypeMismatch, u"Script",
               u"Type mismatch: " + a.typeName() + u" " + fromUtf8(op) + u" " + b.typeName());
}

// The narrowest of the kinds of a and b (at least Integer) that holds r, or a Double.
Variant integralResult(long double r, const Variant& a, const Variant& b) {
    // Bool and Empty rank with Integer. The higher rank is a floor: Long 1 plus Integer 1 stays
    // Long 2, while Integer 20000 plus Integer 20000 is 40000, too big for 16 bits, and becomes a
    // Long.
    auto rank = [](VarType t) { return t == VarType::Int64 ? 2 : t == VarType::Int32 ? 1 : 0; };
    int need = std::max(rank(a.type()), rank(b.type()));
    if (need == 0 && r >= std::numeric_limits<int16_t>::min() &&
        r <= std::numeric_limits<int16_t>::max())
        return Variant(static_cast<int16_t>(r));
    if (need <= 1 && r >= std::numeric_limits<int32_t>::min() &&
        r <= std::numeric_limits<int32_t>::max())
        return Variant(static_cast<int32_t>(r));
    if (r >= static_cast<long double>(std::numeric_limits<int64_t>::min()) &&
        r <= static_cast<long double>(std::numeric_limits<int64_t>::max()))
        return Variant(static_cast<int64_t>(r));
    return Variant(static_cast<double>(r));
}

bool numericLike(const Variant& v) {
    return v.isNumber() || v.type() == VarType::Bool || v.isEmpty();
}

// A value as a date for comparing: a date, a text in a date form, a number of days.
std::optional<Date> asDate(const Variant& v) {
    if (v.type() == VarType::Date) return v.date();
    if (v.isText()) return parseDate(v.text());
    if (v.isNumber()) return Date{toDouble(v)};
    return std::nullopt;
}

// -1, 0, 1, or 2 for "not comparable".
int compare(const Variant& a, const Variant& b) {
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // binaryOp turns away Null before calling this, and two objects are equal only if they are the
    // same one.
    if (a.isObject() || b.isObject()) {
        if (a.isObject() && b.isObject()) return a.object() == b.object() ? 0 : 2;
        return 2;
    }
    // Against text, Empty acts as the empty string: equal to "" and below any other text.
    if (a.isEmpty() && b.isText()) return b.text().empty() ? 0 : -1;
    if (b.isEmpty() && a.isText()) return a.text().empty() ? 0 : 1;
    // One date is enough to make the other side be read as a date, so this must come before the
    // text and number rules.
    if (a.type() == VarType::Date || b.type() == VarType::Date) {
        const std::optional<Date> da = asDate(a), db = asDate(b);
        if (!da.has_value() || !db.has_value()) return 2;
        if (sameInstant(*da, *db)) return 0;
        return da->serial < db->serial ? -1 : 1;
    }
    // Two texts compare as text even if both look like numbers: "10" is below "9". With a number
    // on one side the text is parsed instead, so "10" is above 9.
    if (a.isText() && b.isText()) return cmp(a.text(), b.text());
    if (numericLike(a) && numericLike(b)) {
        // Whole numbers are compared in 64 bits because a double is exact only up to 2^53;
        // 9007199254740993 and 9007199254740992 would come out equal.
        if (isIntegral(a.type()) && isIntegral(b.type())) return cmp(toInt64(a), toInt64(b));
        return cmp(toDouble(a), toDouble(b));
    }
    if ((a.isText() && numericLike(b)) || (b.isText() && numericLike(a))) {
        const Variant& t = a.isText() ? a : b;
        auto n = parseNumber(t.text());
        if (!n) return 2;
        return a.isText() ? cmp(*n, toDouble(b)) : cmp(toDouble(a), *n);
    }
    return 2;
}

}  // namespace

std::string formatValue(const Variant& v) {
    switch (v.type()) {
        case VarType::Empty:
            return "Empty";
        case VarType::Null:
            return "Null";
        case VarType::Int16:
            return std::to_string(v.int16()) + " (Integer)";
        case VarType::Int32:
            return std::to_string(v.int32()) + " (Long)";
        case VarType::Int64:
            return std::to_string(v.int64()) + " (LongLong)";
        case VarType::Double:
            return toUtf8(plainText(v.dbl())) + " (Double)";
        case VarType::Date:
            return "#" + toUtf8(plainText(v.date())) + "#";
        case VarType::Bool:
            return v.boolean() ? "True" : "False";
        case VarType::Text:
            return quote(v.text());
        case VarType::Object:
            if (v.isNothing()) return "Nothing";
            // defaultValueOf brings its own leading space, so an object without a readable default
            // prints as its bare type name in brackets.
            return "<" + toUtf8(v.object()->typeName()) + defaultValueOf(*v.object()) + ">";
    }
    return {};
}

// Unlike formatValue, this adds no quotes or type names to plain values and never reads an
// object's default member.
std::string echoValue(const Variant& v) {
    if (v.isNull()) return "Null";
    if (v.isObject()) return v.isNothing() ? "Nothing" : toUtf8(v.object()->typeName());
    return toUtf8(plainText(v));
}

// Null counts as false, so a comparison with Null does not hold. Objects are not replaced by their
// default value here, and text is false whatever it says, even "True".
bool holds(const Variant& v) {
    if (v.isNull() || v.isEmpty() || v.isObject()) return false;
    if (v.type() == VarType::Bool) return v.boolean();
    if (v.isNumber()) return toDouble(v) != 0;
    return false;
}

Variant unaryOp(const std::string& op, const Variant& operandValue) {
    const Variant v = operand(operandValue);
    if (v.isNull()) return Variant::null();
    if (op == "not") {
        if (v.type() == VarType::Bool) return Variant(!v.boolean());
        // On whole numbers this flips the bits: not 5 is -6, and not Empty is -1.
        if (isIntegral(v.type())) return integralResult(~toInt64(v), v, v);
        mismatch(op, v, v);
    }
    // "-"
    switch (v.type()) {
        case VarType::Empty:
            return Variant(int16_t{0});
        case VarType::Int16:
        case VarType::Int32:
        case VarType::Int64:
            // Negating in long double lets the result widen: Integer -32768 becomes Long 32768.
            return integralResult(-static_cast<long double>(toInt64(v)), v, v);
        case VarType::Double:
            return Variant(-v.dbl());
        case VarType::Bool:
            // True counts as -1 in arithmetic, so its negative is 1.
            return Variant(static_cast<int16_t>(v.boolean() ? 1 : 0));
        case VarType::Date:
            return Variant(Date{-v.date().serial});
        case VarType::Text:
            if (auto n = parseNumber(v.text())) return Variant(-*n);
            [[fallthrough]];
        default:
            mismatch(op, v, v);
    }
}

Variant binaryOp(const std::string& op, const Variant& left, const Variant& right) {
    // Handled before the operands are replaced by their default values, since Is needs the objects
    // themselves.
    if (op == "is") {
        if (!left.isObject() || !right.isObject())
            raiseError(err::kTypeMismatch, u"Script", u"'Is' compares objects");
        return Variant(left.object() == right.object());
    }
    // Two objects compare by identity; an object against a value stands for its default member.
    const bool identity = left.isObject() && right.isObject();
    const Variant a = identity ? left : operand(left), b = identity ? right : operand(right);
    // Joining comes before the general Null rule below because Null adds no text here: Null & "a"
    // is "a".
    if (op == "&") {
        auto part = [](const Variant& v) -> Text {
            if (v.isNull()) return Text();
            if (v.isObject())
                raiseError(err::kTypeMismatch, u"Script", u"An object has no text to join");
            return plainText(v);
        };
        return Variant(part(a) + part(b));
    }
    if (op == "and" || op == "or") {
        // Null logic of the platform: False And Null is False, True Or Null is True.
        auto truth = [&](const Variant& v) -> std::optional<bool> {
            if (v.isNull()) return std::nullopt;
            if (v.isObject() ||
                (v.isText() && !parseNumber(v.text()) && !equalsNoCase(v.text(), u"True") &&
                 !equalsNoCase(v.text(), u"False")))
                mismatch(op, a, b);
            return toBool(v);
        };
        // Both sides are checked before either decides, so a text that is no truth value raises a
        // mismatch even beside False. The result is a Bool or Null, never a bit pattern: 6 and 1
        // is True.
        auto x = truth(a), y = truth(b);
        if (op == "and") {
            if ((x && !*x) || (y && !*y)) return Variant(false);
            if (!x || !y) return Variant::null();
            return Variant(true);
        }
        if ((x && *x) || (y && *y)) return Variant(true);
        if (!x || !y) return Variant::null();
        return Variant(false);
    }
    // From here on a Null on either side makes the result Null, even for Null = Null.
    if (a.isNull() || b.isNull()) return Variant::null();
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
        int c = compare(a, b);
        // Values that cannot be compared (2) are simply unequal for = and <>, but the ordering
        // operators raise a mismatch.
        if (op == "=") return Variant(c == 0);
        if (op == "<>") return Variant(c != 0);
        if (c == 2) mismatch(op, a, b);
        if (op == "<") return Variant(c < 0);
        if (op == ">") return Variant(c > 0);
        if (op == "<=") return Variant(c <= 0);
        return Variant(c >= 0);
    }
    // Arithmetic.
    if (op == "+" && a.isText() && b.isText()) return Variant(a.text() + b.text());
    // Two objects, kept whole above for comparing, end here, as does an object without a default
    // value.
    if (a.isObject() || b.isObject()) mismatch(op, a, b);
    // Text beside another type, or under an operator other than +, must parse as a number: "2" +
    // "3" is "23", but "2" * "3" is 6.
    auto number = [&](const Variant& v) -> Variant {
        if (v.isText()) {
            auto n = parseNumber(v.text());
            if (!n) mismatch(op, a, b);
            return Variant(*n);
        }
        return v;
    };
    Variant x = number(a), y = number(b);
    const bool dates = x.type() == VarType::Date || y.type() == VarType::Date;
    if (dates) {
        if (op != "+" && op != "-") mismatch(op, a, b);
        double r = op == "+"
                       ? toDouble(x.type() == VarType::Date ? Variant(x.date().serial) : x) +
                             toDouble(y.type() == VarType::Date ? Variant(y.date().serial) : y)
                       : toDouble(x.type() == VarType::Date ? Variant(x.date().serial) : x) -
                             toDouble(y.type() == VarType::Date ? Variant(y.date().serial) : y);
        // A date minus a date is a number of days.
        if (op == "-" && x.type() == VarType::Date && y.type() == VarType::Date) return Variant(r);
        // Other sums stay dates, counted in days: serial 45000 plus 1.5 is the date with serial
        // 45001.5.
        return Variant(Date{r});
    }
    if (op == "/") {
        double d = toDouble(y);
        if (d == 0) raiseError(11, u"Script", u"Division by zero");
        // Division gives a Double even for whole numbers, so 6 / 3 is Double 2.
        return Variant(toDouble(x) / d);
    }
    if (isIntegral(x.type()) && isIntegral(y.type())) {
        long double p = toInt64(x), q = toInt64(y);
        // Whatever is neither + nor - is multiplied, here and in the last line, so a new operator
        // needs its own branch above.
        long double r = op == "+" ? p + q : op == "-" ? p - q : p * q;
        return integralResult(r, x, y);
    }
    double p = toDouble(x), q = toDouble(y);
    return Variant(op == "+" ? p + q : op == "-" ? p - q : p * q);
}

}  // namespace zt::script
