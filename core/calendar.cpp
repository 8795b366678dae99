// Day-number conversions for date! values (proleptic Gregorian calendar,
// counted from a March-based year so leap days fall at the end).
#include "core/calendar.h"

static int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

int64_t days_from_civil(int64_t y, int m, int d) {
  // Out-of-range months carry into the year first, so the rest of the
  // computation only ever sees 1..12; the day is then a plain offset.
  int64_t m0 = (int64_t)m - 1;
  y += floor_div(m0, 12);
  int64_t mm = m0 - floor_div(m0, 12) * 12 + 1;
  if (mm <= 2) y -= 1;
  int64_t era = floor_div(y, 400);
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (mm > 2 ? mm - 3 : mm + 9) + 2) / 5;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Wide arithmetic: extreme years wrap instead of overflowing.
  return (int64_t)((__int128)era * 146097 + doe - 719468 + ((__int128)d - 1));
}

void civil_from_days(int64_t days, int64_t& y, int& m, int& d) {
  __int128 z = (__int128)days + 719468;
  int64_t era = (int64_t)(z >= 0 ? z / 146097 : (z - 146096) / 146097);
  int64_t doe = (int64_t)(z - (__int128)era * 146097);
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = (int)(doy - (153 * mp + 2) / 5 + 1);
  m = (int)(mp < 10 ? mp + 3 : mp - 9);
  y = (int64_t)((__int128)yoe + (__int128)era * 400 + (m <= 2 ? 1 : 0));
}
