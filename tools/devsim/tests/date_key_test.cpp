// The date key from the Date header: the fields in the client's order, and
// dates that do not read.
#include <gtest/gtest.h>

#include "date_key.h"

namespace devsim {
namespace {

TEST(DateKeyFromHttpDate, ReordersTheFieldsAsTheClientDoes) {
  // %S %H %m %Y %d %M
  EXPECT_EQ(DateKeyFromHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), "37081119940649");
  EXPECT_EQ(DateKeyFromHttpDate("Thu, 31 Dec 2026 23:59:05 GMT"), "05231220263159");
}

TEST(DateKeyFromHttpDate, RefusesDatesThatDoNotRead) {
  constexpr const char* kDates[] = {
      "",
      "Sunday, 06-Nov-94 08:49:37 GMT",  // RFC 850 form
      "Sun Nov  6 08:49:37 1994",        // asctime form
      "Mon, 06 Nov 1994 08:49:37 GMT",   // the wrong weekday
      "Thu, 31 Feb 2026 10:00:00 GMT",   // no such day
      "Sun, 06 Nov 1994 24:00:00 GMT",
      "Sun, 06 Nov 1994 08:49:37 UTC",
      "Sun, 06 Xyz 1994 08:49:37 GMT",
  };
  for (const char* date : kDates) {
    SCOPED_TRACE(date);
    EXPECT_FALSE(DateKeyFromHttpDate(date).has_value());
  }
}

}  // namespace
}  // namespace devsim
