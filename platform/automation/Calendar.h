#pragma once
#pragma GCC visibility push(default)
// The proleptic Gregorian calendar as day numbers (days since 1970-01-01), for every routine that
// turns dates into calendar parts or back: the conversions and the date value formatter. Any
// year is accepted, so that the weeks of the years next to the date range can be found.

#include <cstdint>

namespace zt::calendar {

// The day number of year y, month m (1..12), day d (1..31).
long long daysFromCivil(long long y, int m, int d);
// The year, month and day of a day number.
void civilFromDays(long long day, int& y, int& m, int& d);
// The same as civilFromDays for a day number from 0000-03-01 (-719468) to 1,000,000,000, in
// unsigned 32-bit steps (Neri and Schneider's Euclidean affine form): for the routines that make
// a text of every date of a long list.
inline void civilFromDaysOnward(int32_t day, int& y, int& m, int& d) {
    const uint32_t n = static_cast<uint32_t>(day + 719468);  // days since 0000-03-01
    const uint32_t n1 = 4 * n + 3;
    const uint32_t century = n1 / 146097;
    const uint32_t nc = n1 % 146097 / 4;
    const uint32_t n2 = 4 * nc + 3;
    const uint64_t p2 = uint64_t{2939745} * n2;
    const uint32_t yearOfCentury = static_cast<uint32_t>(p2 >> 32);
    const uint32_t dayOfYear = static_cast<uint32_t>(p2) / 2939745 / 4;  // from 1 March
    const uint32_t n3 = 2141 * dayOfYear + 197913;
    const uint32_t january = dayOfYear >= 306;
    y = static_cast<int>(100 * century + yearOfCentury + january);
    m = static_cast<int>(january ? (n3 >> 16) - 12 : n3 >> 16);
    d = static_cast<int>((n3 & 0xFFFF) / 2141 + 1);
}
// 0 = Sunday .. 6 = Saturday.
int weekday(long long day);
bool isLeapYear(long long y);
int daysInMonth(long long y, int m);

// Day 0 of the platform's dates, 1899-12-30, as a day number.
inline constexpr long long kDateDay0 = -25569;

}  // namespace zt::calendar

#pragma GCC visibility pop
