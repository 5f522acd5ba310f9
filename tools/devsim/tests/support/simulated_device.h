// devsim's web side as the tests of its clients use it: a scratch folder
// with the fixture file the test writes, devsim started on 127.0.0.1 with
// HTTP (and, when given a certificate, HTTPS) on ports of its own, and the
// requests devsim kept, read back one folder each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "devsim_process.h"
#include "temp_folder.h"

namespace devsim::testing {

// The server certificate and key devsim's HTTPS side answers with.
struct TlsFiles {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

class SimulatedDevice {
 public:
  // Start writes `fixture` and starts `program` on it, with HTTPS too when
  // `tls` is given. False with `error` set when devsim does not come up.
  bool Start(const std::string& program, std::string_view fixture, std::string& error,
             const TlsFiles* tls = nullptr);
  // WriteFixture replaces the fixture; the next request reads the new one.
  void WriteFixture(std::string_view fixture);

  std::uint16_t http_port() const { return process_.http_port(); }
  std::uint16_t https_port() const { return process_.https_port(); }
  DevsimProcess& process() { return process_; }

  // The folder devsim keeps request `number` in (1 for the first).
  std::filesystem::path Request(int number) const;
  std::string RequestText(int number) const;  // request.http as it came
  std::string Reading(int number) const;      // what devsim read from it
  // The number of requests devsim has kept.
  int Requests() const;

 private:
  std::filesystem::path FixturePath() const { return scratch_.path() / "fixture.ini"; }

  platform::testing::TempFolder scratch_;
  DevsimProcess process_;
};

}  // namespace devsim::testing
