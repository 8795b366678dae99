// Day numbers of the proleptic Gregorian calendar: the scanner, the molder
// and the date natives all convert between (year, month, day) and the
// signed day count since 1-Jan-1970 that date! values carry.
#pragma once
#include <cstdint>

// Days since 1-Jan-1970 (negative before). Years are astronomical (year 0
// exists). Month and day are not validated: month 13 is January of the next
// year, month 0 December of the previous one, day 0 the last day of the
// previous month, day 32 of January the first of February, and so on.
int64_t days_from_civil(int64_t y, int m, int d);

// The inverse, for every day number whose year fits in 64 bits.
void civil_from_days(int64_t days, int64_t& y, int& m, int& d);
