// What the device simulator was asked (device_requests.h).
#include "device_requests.h"

#include <cstdio>
#include <fstream>

namespace pellamy::testing {

std::vector<std::string> CgisCalled(const std::filesystem::path& requests) {
  std::vector<std::string> paths;
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "request-%04d", number);
    std::ifstream reading(requests / name / "reading.txt");
    if (!reading) break;
    for (std::string line; std::getline(reading, line);) {
      if (line.rfind("path: /cgi-bin/", 0) == 0) paths.push_back(line.substr(15));
    }
  }
  return paths;
}

}  // namespace pellamy::testing
