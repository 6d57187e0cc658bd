// Times of last write in the page's local time: the JavaScript face asks the
// page's clock and time zone (its Date), as the Linux host asks localtime
// and mktime under TZ.  The DOS date and time words are the shared host's.
#include "web_host.h"

// The local time of an instant, as six numbers at `fields` (year, month
// 1-12, day, hour, minute, second); false when the page's Date cannot
// reach the instant.
WEB_IMPORT(localTime) bool localTime(double seconds, int32_t* fields);
// The instant of a local time (the numbers normalized as mktime does);
// not a number when there is none.
WEB_IMPORT(localSeconds) double localSeconds(int32_t year, int32_t month, int32_t day,
                                             int32_t hour, int32_t minute, int32_t second);
WEB_IMPORT(clockSeconds) double clockSeconds();

// An instant that the page's Date cannot reach lies before any local time
// (year 0) or after (year 9999).
host::LocalTime web_host::localTimeOf(double seconds) {
  int32_t f[6];
  if (!localTime(seconds, f)) return {seconds < 0 ? 0 : 9999, 1, 1, 0, 0, 0};
  return {f[0], f[1], f[2], f[3], f[4], f[5]};
}

bool web_host::secondsOf(const host::LocalTime& t, double& seconds) {
  seconds = localSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second);
  return seconds == seconds;  // not NaN
}

double web_host::now() { return clockSeconds(); }
