// An X display of the test's own: Xvfb on a display number it picks itself
// (-displayfd), DISPLAY naming it while the object lives, and the server
// stopped when it goes.
//
// GTK keeps allocations until the process ends. The sanitizer builds read
// LeakSanitizer's suppressions of those libraries (lsan-gtk.supp) in the test
// program that links this, and the object names them in LSAN_OPTIONS for the
// programs the test starts while it lives.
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

  // Keeps the server (and DISPLAY) until this process ends, when the server
  // is stopped by the kernel's parent-death signal: for a test that shows
  // windows itself, since GTK stays connected to its display as long as the
  // process lives and ends the process when the display goes away.
  void KeepForTheProcess() { kept_ = true; }

 private:
  pid_t server_ = -1;
  std::string name_;
  std::string error_;
  std::string previous_display_;
  bool had_display_ = false;
  std::string previous_leak_options_;
  bool had_leak_options_ = false;
  bool kept_ = false;
};

}  // namespace platform::testing
