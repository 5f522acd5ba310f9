/*
 * Formats one UTC clock reading into both the Date header and the document's date key, so the
 * header the device reads and the key it derives always name the same second.
 */
#include "request_date.h"

namespace trennic {
namespace {

// The names of the IMF-fixdate, which never follow the locale.
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

RequestDate RequestDateOf(const SYSTEMTIME& utc) {
  const auto number = [](WORD value) { return static_cast<UINT>(value); };
  RequestDate date;
  // The modulo keeps an out-of-range field inside the name tables: wMonth 3 gives (3 + 11) % 12 =
  // 2, "Mar", and wMonth 12 gives index 11, "Dec".
  date.header.Format("%s, %02u %s %04u %02u:%02u:%02u GMT", kDayNames[utc.wDayOfWeek % 7], number(utc.wDay),
                     kMonthNames[(utc.wMonth + 11) % 12], number(utc.wYear), number(utc.wHour), number(utc.wMinute),
                     number(utc.wSecond));
  date.key.Format("%02u%02u%02u%04u%02u%02u", number(utc.wSecond), number(utc.wHour), number(utc.wMonth),
                  number(utc.wYear), number(utc.wDay), number(utc.wMinute));
  return date;
}

}  // namespace trennic
