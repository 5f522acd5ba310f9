// The line of the device simulator's log that a failed job shows.
#include "device_log.h"

#include <gtest/gtest.h>

namespace faxprint {
namespace {

struct ReportCase {
  const char* name;
  const char* log;
  const char* report;
};

constexpr ReportCase kReportCases[] = {
    {"a good run", "devsim: job port listening on 127.0.0.1:4000\ndevsim: job port: a connection from 127.0.0.1:5000\n"
                   "devsim: job-0001: ok\ndevsim: stopped\n",
     ""},
    {"a job not stored",
     "devsim: job port listening on 127.0.0.1:4000\ndevsim: job port: a connection from 127.0.0.1:5000\n"
     "devsim: a job of 90 bytes could not be stored: cannot create a folder in /r/devsim: No such file\n"
     "devsim: stopped\n",
     "a job of 90 bytes could not be stored: cannot create a folder in /r/devsim: No such file"},
    {"a job stored with a fault, its last line cut",
     "devsim: job-0003: page 1 (TIFDATA at offset 99): not a TIFF file\ndevsim: stop",
     "stop"},
    {"a refused connection and lines of others", "devsim: job port: a connection from 127.0.0.1:1 refused: the most at "
                                                 "once (8) are being served\nsomething else\n",
     "job port: a connection from 127.0.0.1:1 refused: the most at once (8) are being served"},
    {"nothing", "", ""},
};

TEST(DeviceLog, ReportsTheSimulatorsLastWordThatIsNotRoutine) {
  for (const auto& c : kReportCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DeviceReport(c.log), c.report);
  }
}

}  // namespace
}  // namespace faxprint
