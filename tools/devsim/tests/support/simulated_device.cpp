#include "simulated_device.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace devsim::testing {

namespace fs = std::filesystem;

void SimulatedDevice::WriteFixture(std::string_view fixture) {
  // Written aside and renamed over, so that a request never reads half a file.
  const fs::path next = scratch_.path() / "fixture.ini.new";
  std::ofstream(next, std::ios::binary) << fixture;
  fs::rename(next, FixturePath());
}

bool SimulatedDevice::Start(const std::string& program, std::string_view fixture, std::string& error,
                            const TlsFiles* tls) {
  WriteFixture(fixture);
  std::vector<std::string> args = {"--http-port", "0", "--fixture", FixturePath().string(), "--requests",
                                   (scratch_.path() / "requests").string()};
  if (tls != nullptr) {
    args.insert(args.end(),
                {"--https-port", "0", "--tls-cert", tls->certificate.string(), "--tls-key", tls->key.string()});
  }
  return process_.Start(program, scratch_.path() / "jobs", args, error);
}

fs::path SimulatedDevice::Request(int number) const {
  char name[32];
  std::snprintf(name, sizeof name, "request-%04d", number);
  return scratch_.path() / "requests" / name;
}

std::string SimulatedDevice::RequestText(int number) const { return ReadText(Request(number) / "request.http"); }

std::string SimulatedDevice::Reading(int number) const { return ReadText(Request(number) / "reading.txt"); }

int SimulatedDevice::Requests() const {
  int count = 0;
  while (fs::exists(Request(count + 1))) ++count;
  return count;
}

}  // namespace devsim::testing
