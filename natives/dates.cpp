// The now native: the current date and time from the platform clock, whole
// or one field of it, in local time or (with /utc) in UTC.
#include <ctime>
#include "core/calendar.h"
#include "natives/native.h"

namespace {

// Calendar fields of one reading of the clock.
struct ClockFields {
  int64_t year = 1900;
  int month = 1, day = 1;
  int64_t secs = 0;  // seconds since midnight
  int weekday = 1;   // Monday 1 ... Sunday 7
  int yearday = 1;
  int64_t day_number() const { return days_from_civil(year, month, day); }
};

// When the platform cannot convert the time the fields stay at 1 January
// 1900, midnight.
ClockFields fields_of(const struct tm* tm) {
  ClockFields f;
  if (!tm) {
    f.weekday = 1;  // 1 January 1900 was a Monday
    return f;
  }
  f.year = (int64_t)tm->tm_year + 1900;
  f.month = tm->tm_mon + 1;
  f.day = tm->tm_mday;
  f.secs = (int64_t)tm->tm_hour * 3600 + tm->tm_min * 60 + tm->tm_sec;
  f.weekday = tm->tm_wday == 0 ? 7 : tm->tm_wday;
  f.yearday = tm->tm_yday + 1;
  return f;
}

void set_date(Value* v, int64_t day, int64_t secs, int zone_minutes, bool has_time) {
  set_none(v);
  v->type = T_DATE;
  v->date.day = day;
  v->date.secs = secs;
  v->extra = (int16_t)zone_minutes;
  v->flags = has_time ? kDateHasTime : 0;
}

// now /year /month /day /time /zone /date /weekday /yearday /precise /utc
// The tenth slot (/utc) is honoured when the native's spec provides it.
enum { kYear, kMonth, kDay, kTime, kZone, kDate, kWeekday, kYearday, kPrecise, kUtc };

Value* n_now(Value* r, Value* a, int count) {
  Slots args{a, count};
  const time_t t = time(nullptr);
  struct tm local_tm, utc_tm;
  const ClockFields utc = fields_of(gmtime_r(&t, &utc_tm));
  ClockFields f;
  int zone = 0;
  if (args.flag(kUtc)) {
    f = utc;
  } else {
    const struct tm* local = localtime_r(&t, &local_tm);
    f = fields_of(local);
    // Without local fields there is no offset to speak of; the 1900
    // defaults would otherwise give a zone of over a century.
    if (local) zone = (int)(((f.day_number() - utc.day_number()) * 86400 + f.secs - utc.secs) / 60);
  }
  if (args.flag(kYear)) return ret_int(r, f.year);
  if (args.flag(kMonth)) return ret_int(r, f.month);
  if (args.flag(kDay)) return ret_int(r, f.day);
  if (args.flag(kTime)) {
    set_time(r, f.secs, 0);
    return r;
  }
  if (args.flag(kZone)) {
    set_time(r, (int64_t)zone * 60, 0);
    return r;
  }
  if (args.flag(kDate)) {
    set_date(r, f.day_number(), 0, 0, false);
    return r;
  }
  if (args.flag(kWeekday)) return ret_int(r, f.weekday);
  if (args.flag(kYearday)) return ret_int(r, f.yearday);
  // /precise changes nothing: the clock is read in whole seconds.
  set_date(r, f.day_number(), f.secs, zone, true);
  return r;
}

const NativeRow rows[] = {
    {"now", "/year /month /day /time /zone /date /weekday /yearday /precise /utc", n_now},
};

}  // namespace

NATIVE_FAMILY(date_natives_family, rows);
