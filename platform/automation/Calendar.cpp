/*
 * Converts between calendar dates and day numbers with integer arithmetic alone, and answers
 * weekday, leap year and month length questions.
 */
#include "platform/automation/Calendar.h"

namespace zt::calendar {

// Both directions count in eras of 400 years (146097 days), with years starting in March so
// that the leap day ends the year.
long long daysFromCivil(long long y, int m, int d) {
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 gives era -1 and year
    // 399 within it.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(long long day, int& y, int& m, int& d) {
    const long long z = day + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // The corrections cancel the leap days, so that the last day of an era, 146096, gives 145999 /
    // 365 = 399 and not 400.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Adding 7 keeps the remainder from going negative before 1970: day -1 gives (-1 + 7 + 4) % 7 = 3,
// a Wednesday.
int weekday(long long day) { return static_cast<int>(((day % 7) + 7 + 4) % 7); }  // a Thursday

bool isLeapYear(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(long long y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

}  // namespace zt::calendar
