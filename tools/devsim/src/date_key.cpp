// DateKeyFromHttpDate: "Sun, 06 Nov 1994 08:49:37 GMT", field by field.
#include "date_key.h"

#include <array>
#include <chrono>

namespace devsim {
namespace {

constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<std::string> DateKeyFromHttpDate(std::string_view date) {
  // 0    5  8   12   17 20 23 26
  // Sun, 06 Nov 1994 08:49:37 GMT
  if (date.size() != 29 || date.substr(3, 2) != ", " || date[7] != ' ' || date[11] != ' ' || date[16] != ' ' ||
      date[19] != ':' || date[22] != ':' || date.substr(25) != " GMT") {
    return std::nullopt;
  }
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!Digits(date, 5, 2, day) || !Digits(date, 12, 4, year) || !Digits(date, 17, 2, hour) ||
      !Digits(date, 20, 2, minute) || !Digits(date, 23, 2, second)) {
    return std::nullopt;
  }
  unsigned month = 0;
  while (month < kMonths.size() && kMonths[month] != date.substr(8, 3)) ++month;
  if (month == kMonths.size() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(month + 1),
                                        std::chrono::day(static_cast<unsigned>(day))};
  if (!ymd.ok()) return std::nullopt;
  const std::chrono::weekday weekday{std::chrono::sys_days(ymd)};
  if (kDays[weekday.c_encoding()] != date.substr(0, 3)) return std::nullopt;

  // %S %H %m %Y %d %M
  auto two = [](int value) { return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)}; };
  return two(second) + two(hour) + two(static_cast<int>(month + 1)) + std::string(date.substr(12, 4)) + two(day) +
         two(minute);
}

}  // namespace devsim
