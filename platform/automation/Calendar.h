#pragma once
#pragma GCC visibility push(default)
// The proleptic Gregorian calendar as day numbers (days since 1970-01-01), for every routine that
// turns dates into calendar parts or back: the conversions and the date value formatter. Any
// year is accepted, so that the weeks of the years next to the date range can be found.

namespace zt::calendar {

// The day number of year y, month m (1..12), day d (1..31).
long long daysFromCivil(long long y, int m, int d);
// The year, month and day of a day number.
void civilFromDays(long long day, int& y, int& m, int& d);
// 0 = Sunday .. 6 = Saturday.
int weekday(long long day);
bool isLeapYear(long long y);
int daysInMonth(long long y, int m);

// Day 0 of the platform's dates, 1899-12-30, as a day number.
inline constexpr long long kDateDay0 = -25569;

}  // namespace zt::calendar

#pragma GCC visibility pop
