// A job stream caught from the spool callback, and its text lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brimlet/brimlet.h"
#include "brimlet/utilities.h"
#include "temp_machine_root.h"

namespace brimlet::testing {

// Everything the library handed to the spool callback, in order, and how often it was called.
struct SpoolCapture {
  std::string bytes;
  int calls = 0;
  std::vector<std::size_t> call_sizes;

  static void Callback(HANDLE device, LPVOID data, DWORD size) {
    auto* self = static_cast<SpoolCapture*>(device);
    self->bytes.append(static_cast<const char*>(data), size);
    self->calls += 1;
    self->call_sizes.push_back(size);
  }
};

// The CR LF lines of a stream's text, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

// A fresh machine root whose computer is "FAXPC", so the OUTPUTPC line is known.
class PjlStreamTest : public ::testing::Test {
 protected:
  PjlStreamTest() { root_.WriteMachineIni("ComputerName=FAXPC\n"); }
  ~PjlStreamTest() override {
    TerminateImage(nullptr);
    EndPjlCmd();
  }

  // This computer's SENDERIP line, or nothing when it has no address.
  static std::vector<std::string> SenderIpLines() {
    char address[16] = {};
    if (!GetIPAdddress(address)) return {};
    return {std::string("@PJL SET SENDERIP = ") + address};
  }

  platform::testing::TempMachineRoot root_;
  SpoolCapture spool_;
};

}  // namespace brimlet::testing
