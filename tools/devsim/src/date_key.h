// DateKeyFromHttpDate: the key of the device password's cipher, from the
// request's Date header. The client formats both from one moment: the
// header as "%a, %d %b %Y %H:%M:%S GMT" (RFC 9110 5.6.7's IMF-fixdate) and
// the key as "%S%H%m%Y%d%M" (14 digits), so the device derives the key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devsim {

// nullopt when `date` is not an IMF-fixdate with a real day and time.
std::optional<std::string> DateKeyFromHttpDate(std::string_view date);

}  // namespace devsim
