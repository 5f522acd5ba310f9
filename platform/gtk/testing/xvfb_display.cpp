// Xvfb for a test (xvfb_display.h).
#include "xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

// The suppressions for this program itself, when it is built with the
// sanitizers (unused otherwise).
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() { return "suppressions=" GTK_LEAK_SUPPRESSIONS; }

namespace platform::testing {
namespace {

// How long the server may take to say its display number: a bound on a
// server that hangs, not a measure of speed.
constexpr int kStartLimitMs = 60000;

}  // namespace

XvfbDisplay::XvfbDisplay() {
  if (const char* previous = std::getenv("LSAN_OPTIONS")) {
    had_leak_options_ = true;
    previous_leak_options_ = previous;
  }
  setenv("LSAN_OPTIONS", "suppressions=" GTK_LEAK_SUPPRESSIONS, 1);
  int ends[2];
  if (pipe(ends) != 0) {
    error_ = "pipe failed";
    return;
  }
  const pid_t test = getpid();
  server_ = fork();
  if (server_ == 0) {
    // The server never outlives the test program.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != test) _exit(127);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    close(ends[0]);
    const std::string fd = std::to_string(ends[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  if (server_ < 0) {
    close(ends[0]);
    error_ = "fork failed";
    return;
  }
  // The server writes the number and a newline once it accepts clients.
  std::string number;
  pollfd wait{ends[0], POLLIN, 0};
  while (poll(&wait, 1, kStartLimitMs) > 0) {
    char c = 0;
    if (read(ends[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(ends[0]);
  if (number.empty()) {
    error_ = "Xvfb did not start (is the xvfb package installed?)";
    return;
  }
  name_ = ":" + number;
  if (const char* previous = std::getenv("DISPLAY")) {
    had_display_ = true;
    previous_display_ = previous;
  }
  setenv("DISPLAY", name_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
  if (kept_) return;
  if (had_leak_options_) {
    setenv("LSAN_OPTIONS", previous_leak_options_.c_str(), 1);
  } else {
    unsetenv("LSAN_OPTIONS");
  }
  if (had_display_) {
    setenv("DISPLAY", previous_display_.c_str(), 1);
  } else if (!name_.empty()) {
    unsetenv("DISPLAY");
  }
  if (server_ > 0) {
    kill(server_, SIGTERM);
    int status = 0;
    waitpid(server_, &status, 0);
  }
}

}  // namespace platform::testing
