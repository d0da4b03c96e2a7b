#pragma once
#pragma GCC visibility push(default)
// One set of conversions serves every layer: plain text, "reads as a number", whole numbers,
// doubles, booleans and date-times. Failures are automation errors: 94 for a null, 13 for a value
// of the wrong kind, 6 for a value out of range.

#include <cstdint>
#include <optional>

#include "platform/automation/Variant.h"

namespace zt {

// The plain text of a value: integers in decimal; doubles with at most 15 significant digits
// ("0.3" for 0.1 + 0.2, "1E+16" for large ones); booleans "True" / "False"; dates "yyyy-mm-dd",
// "yyyy-mm-dd hh:nn:ss" when they have a time, "hh:nn:ss" for a bare time (day 0); empty gives "".
// A null has no plain text (error 94); an object neither (error 13).
Text plainText(const Variant& v);
Text plainText(Date d);
Text plainText(double d);
// plainText(d) written into buf (its longest text, "yyyy-mm-dd hh:nn:ss", fits), for readers of
// many dates: a whole day is written straight, without a heap text. Fails as plainText does.
TextView plainTextInto(Date d, char16_t (&buf)[19]);

// True when the value is a number, a boolean, empty, or a text that holds a decimal number
// (spaces around it allowed, an optional sign, a fraction and an exponent).
bool readsAsNumber(const Variant& v);
// The number a text holds, by the rule of readsAsNumber. A number too large for a double gives an
// infinity (toDouble refuses it with error 6), one too small to tell from zero gives 0.
std::optional<double> parseNumber(TextView s);

// To a 32-bit whole number: fractions round half to even; out of range is error 6.
int32_t toInt32(const Variant& v);
int16_t toInt16(const Variant& v);
int64_t toInt64(const Variant& v);
double toDouble(const Variant& v);
bool toBool(const Variant& v);

// To a date-time: from a date, a number (its day count), or a text in the plain-text forms,
// "yyyy-mm-dd", "yyyy-mm-ddThh:nn:ss" (seconds optional, a fraction of a second allowed).
// Dates outside 100-01-01 .. 9999-12-31 are error 6 (also a text of the date form whose year lies
// outside); a text that is no date is error 13.
Date toDate(const Variant& v);
// The date a text holds by the rule of toDate, or nothing (also for a date out of range).
std::optional<Date> parseDate(TextView s);

// Quick readers for the texts plainText writes, for code that reads many of them back: the whole
// number of a text of at most nine digits after an optional "-", and the date of "yyyy-mm-dd" or
// "yyyy-mm-dd hh:nn:ss"; each exactly what toInt32 / toDate read from it. Nothing for any other
// text, which the caller hands to toInt32 / toDate (they may still read it, or fail).
inline std::optional<int32_t> canonicalWhole(TextView t) {
    // (Inline: a copy of a list reads a key and every whole-number Tag through it.)
    const bool negative = !t.empty() && t[0] == u'-';
    const size_t digits = t.size() - (negative ? 1 : 0);
    if (digits == 0 || digits > 9) return std::nullopt;
    const char16_t* p = t.data() + (negative ? 1 : 0);
    uint32_t v = 0;
    for (size_t k = 0; k < digits; ++k) {
        const uint32_t d = static_cast<uint32_t>(p[k]) - u'0';
        if (d > 9) return std::nullopt;
        v = v * 10 + d;
    }
    const auto whole = static_cast<int32_t>(v);  // at most 999,999,999
    return negative ? -whole : whole;
}
std::optional<Date> canonicalDate(TextView t);

// The same instant (to the millisecond, so that two ways of computing one time agree).
bool sameInstant(Date a, Date b);

// Calendar parts of a date, rounded to the second. dayOfWeek: 1 = Sunday .. 7 = Saturday.
// A date out of range (or not a number) is error 6; so is the plain text of one.
struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, dayOfWeek = 7;
};
DateParts splitDate(Date d);
// A date from calendar parts; parts outside their ranges are error 5, years outside 100..9999 6.
Date makeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The empty date 1900-01-01 00:00:00 (day 2).
inline constexpr Date kEmptyDate{2.0};

}  // namespace zt

#pragma GCC visibility pop
