// Rules on the queue's port: which ports switch the layout features off,
// and when a device context counts as printing to the queue's port (only
// then is its page scaled).
#pragma once

#include <string>
#include <string_view>

namespace harlune {

// SwitchesLayoutOff holds for a port that begins with "http://" or with two
// backslashes, or that is "FILE:" (letter case ignored): such a PDEV prints
// at zoom 1000, one page a sheet, without fit, border or booklet.
bool SwitchesLayoutOff(std::u16string_view port_name);

// What the job knows when a PDEV is made.
struct JobProgress {
  bool start_doc_done = false;  // the job's DrvStartDoc has run
  bool sheet_sent = false;
  int job_page_count = 0;
};

struct PortVerdict {
  bool counts = false;
  std::u16string server_name;  // "\\server\port" log addresses name their server
};

// PrintsToPort applies the rules in order: a log address holding ", Port"
// counts; one equal to the port name does not; one holding the port name
// counts (and "\\server\...\port" gives the server name); any other counts
// once DrvStartDoc has run. An empty log address also counts when a sheet
// was sent and pages were started in the job.
PortVerdict PrintsToPort(std::u16string_view log_address, std::u16string_view port_name, const JobProgress& job);

}  // namespace harlune
