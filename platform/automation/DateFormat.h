#pragma once
#pragma GCC visibility push(default)
// The value formatter for dates: a date-time and a format pattern give a text, with English month
// and day names and fixed separators (":" between time parts, "/" between date parts).
//
// Pattern tokens (letters matched without regard to case, longest first):
//   d dd         day of the month, without / with a leading zero
//   ddd dddd     day name, abbreviated ("Tue") / full ("Tuesday")
//   ddddd        the short date; dddddd the long date (see the named formats below)
//   w            day of the week, 1 = the first day of the week given
//   ww           week of the year, 1..54, by the first-week rule given
//   m mm         month, without / with a leading zero; minutes when the nearest date or time part
//                before it is an hour (h, hh) or the nearest one after it is seconds (s, ss)
//   mmm mmmm     month name, abbreviated ("Mar") / full ("March")
//   q            quarter of the year, 1..4
//   y            day of the year, 1..366
//   yy yyyy      year with two / four digits
//   h hh n nn s ss   hour, minute, second, without / with a leading zero
//   ttttt        the long time
//   AM/PM am/pm A/P a/p   12-hour clock; shows the morning or evening half of the token itself
//                ("AM/PM" -> "AM" or "PM", "a/p" -> "a" or "p")
//   AMPM         12-hour clock with "AM" / "PM"
//   c            the short date, then a space and the long time; only the date when the time is
//                midnight, only the time for a bare time (day 0); the same text as General Date
//   : /          the time and date separators
//   "text"       a literal (an unterminated quote runs to the end of the pattern)
//   \x           the character x as it is
// Every other character, including a letter that is no token, is shown as it is.
//
// Named formats, used when the whole pattern is one of these names (without regard to case):
//   "General Date"  the plain text: "2024-03-05 14:07:09", "2024-03-05", "14:07:09"
//   "Long Date"     "dddd, mmmm d, yyyy"  -> "Tuesday, March 5, 2024"
//   "Medium Date"   "dd-mmm-yy"           -> "05-Mar-24"
//   "Short Date"    "yyyy-mm-dd"          -> "2024-03-05"
//   "Long Time"     "hh:nn:ss"            -> "14:07:09"
//   "Medium Time"   "hh:nn AM/PM"         -> "02:07 PM"
//   "Short Time"    "hh:nn"               -> "14:07"
// An empty pattern is General Date.

#include <cstdint>
#include <vector>

#include "platform/automation/Variant.h"

namespace zt {

// The first day of the week; System stands for the platform's setting, which is Sunday here.
enum class FirstDayOfWeek : int {
    System = 0,
    Sunday = 1,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday
};

// Which week is week 1 of a year; System stands for the platform's setting, Jan1 here.
//   Jan1           the week that holds 1 January
//   FirstFourDays  the first week with at least four days in the new year; the last days of
//                  December may then belong to week 1 of the next year
//   FirstFullWeek  the first week that lies wholly in the new year
// Days before week 1 belong to the last week of the year before.
enum class FirstWeekOfYear : int { System = 0, Jan1 = 1, FirstFourDays = 2, FirstFullWeek = 3 };

// A pattern read once, for formatting many dates by it (as formatDate does, with the same
// texts and refusals).
class DatePattern {
  public:
    explicit DatePattern(TextView pattern, FirstDayOfWeek fdw = FirstDayOfWeek::Sunday,
                         FirstWeekOfYear fwy = FirstWeekOfYear::Jan1);
    Text format(Date d) const;
    // The text of d into out (replacing what it held), reusing its storage.
    void formatInto(Date d, Text& out) const;
    // The text of d written into out[0, room) without a heap text: its length, or room + 1 when
    // it does not fit (out then holds a part of it). Refuses what format refuses.
    size_t formatInto(Date d, char16_t* out, size_t room) const;
    // The same text as format, made token by token by the road every pattern can take (format
    // and formatInto take a faster one where the pattern allows); kept to check the two against
    // each other.
    Text formatByTokens(Date d) const;

    // One token of the pattern: its kind, and the literal or the pattern's own spelling of an
    // AM/PM token.
    struct Piece {
        uint8_t kind;
        Text text;
    };

    // A step of the pattern's faster road: one token or literal, its parts decided when the
    // pattern was read (see DateFormat.cpp).
    struct Step {
        uint8_t kind;
        uint8_t length;      // of a literal
        uint16_t arg;        // a literal's one unit, or its place in literals_
        char16_t tail[2];    // a short literal written after the step
        uint8_t tailLength;  // 0..2
    };

  private:
    struct Context;
    struct Parts;
    void compileSteps();
    static void dayParts(int32_t serialDay, bool weekday, Parts& p);
    size_t formatOtherInto(Date d, char16_t* out, size_t room) const;
    template <bool Calls>
    char16_t* renderSteps(char16_t* out, const Parts& p, const Step* first, const Step* last) const;
    template <class Out>
    void render(Out& out, const Context& cx) const;
    template <class Out>
    static void renderCombined(Out& out, const Context& cx);
    std::vector<Piece> pieces_;
    FirstDayOfWeek fdw_;
    FirstWeekOfYear fwy_;
    bool twelveHour_ = false;
    // The faster road, when every token of the pattern has a step (all but "c", which has them
    // only alone): the steps, the literals they point into, and the longest
    // text they can make, so that a buffer with that much room is written without a check per
    // unit.
    std::vector<Step> steps_;
    Text literals_;
    size_t maxLength_ = 0;
    bool stepped_ = false;
    bool needsWeekday_ = false;
    bool callingSteps_ = false;
    // "c" alone: its steps are the short date, up to combinedDateEnd_, a space, and the long
    // time, from combinedTimeBegin_.
    bool combinedOnly_ = false;
    uint16_t combinedDateEnd_ = 0, combinedTimeBegin_ = 0;
    size_t leanRoom_ = SIZE_MAX;  // the room from which a whole day takes steps that call nothing
};

// Formats a date-time by the pattern. A date outside 100-01-01 .. 9999-12-31 (or not a number)
// is error 6; no pattern is refused.
Text formatDate(Date d, TextView pattern, FirstDayOfWeek fdw = FirstDayOfWeek::Sunday,
                FirstWeekOfYear fwy = FirstWeekOfYear::Jan1);

// Formats a value read as a date-time (toDate): a null is error 94, a text that is no date 13,
// a value out of range 6.
Text formatDateValue(const Variant& v, TextView pattern,
                     FirstDayOfWeek fdw = FirstDayOfWeek::Sunday,
                     FirstWeekOfYear fwy = FirstWeekOfYear::Jan1);

// The week of the year (1..54) of a date by the given rules, as the "ww" token shows it.
int weekOfYear(Date d, FirstDayOfWeek fdw = FirstDayOfWeek::Sunday,
               FirstWeekOfYear fwy = FirstWeekOfYear::Jan1);

}  // namespace zt

#pragma GCC visibility pop
