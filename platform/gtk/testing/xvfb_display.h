// An X display of the test's own: Xvfb on a display number it picks itself
// (-displayfd), DISPLAY naming it while the object lives, and the server
// stopped when it goes.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform::testing {

class XvfbDisplay {
 public:
  XvfbDisplay();  // a 1280 x 1024 screen of 24 bits
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // False (with error()) when the server did not start.
  bool ok() const { return !name_.empty(); }
  const std::string& error() const { return error_; }
  // ":N"
  const std::string& name() const { return name_; }

 private:
  pid_t server_ = -1;
  std::string name_;
  std::string error_;
  std::string previous_display_;
  bool had_display_ = false;
};

}  // namespace platform::testing
