// DOS date and time words from and to seconds since 1970, in the page's
// local time: the JavaScript face asks the page's clock and time zone (its
// Date), as the Linux host asks localtime and mktime under TZ.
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

namespace {

const uint16_t kEarliestDate = (0 << 9) | (1 << 5) | 1;      // 1980-01-01
const uint16_t kEarliestTime = 0;                            // 00:00:00
const uint16_t kLatestDate = (127 << 9) | (12 << 5) | 31;    // 2107-12-31
const uint16_t kLatestTime = (23 << 11) | (59 << 5) | 29;    // 23:59:58

}  // namespace

// Seconds rounded down to an even number; times outside 1980-2107 become
// its first or its last instant.
void web_host::packDateTime(double seconds, uint16_t& date, uint16_t& time) {
  int32_t f[6];
  if (!localTime(seconds, f)) {
    const bool early = seconds < 0;
    date = early ? kEarliestDate : kLatestDate;
    time = early ? kEarliestTime : kLatestTime;
    return;
  }
  const int32_t year = f[0];
  if (year < 1980) {
    date = kEarliestDate;
    time = kEarliestTime;
  } else if (year > 2107) {
    date = kLatestDate;
    time = kLatestTime;
  } else {
    date = static_cast<uint16_t>(((year - 1980) << 9) | (f[1] << 5) | f[2]);
    time = static_cast<uint16_t>((f[3] << 11) | (f[4] << 5) | (f[5] / 2));
  }
}

bool web_host::unpackDateTime(uint16_t date, uint16_t time, double& seconds) {
  seconds = localSeconds(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F, time >> 11,
                         (time >> 5) & 0x3F, (time & 0x1F) * 2);
  return seconds == seconds;  // not NaN
}

double web_host::now() { return clockSeconds(); }
