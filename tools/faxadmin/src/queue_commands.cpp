// faxadmin add-port, add-queue and delete-queue.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "driver_setup/fax_queue.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"

namespace faxadmin {
namespace {

std::u16string Wide(const std::string& text) { return platform::Utf8ToUtf16(text); }

}  // namespace

int AddPort(const Arguments& arguments) {
  if (arguments.size() < 2 || arguments.size() > 3) {
    std::fputs("usage: faxadmin add-port NAME HOST [PORT]\n", stderr);
    return 2;
  }
  unsigned long number = 9100;
  if (arguments.size() == 3) {
    char* end = nullptr;
    number = std::strtoul(arguments[2].c_str(), &end, 10);
    if (end == arguments[2].c_str() || *end != '\0' || number == 0 || number > 65535) {
      std::fprintf(stderr, "faxadmin: %s is not a port number\n", arguments[2].c_str());
      return 2;
    }
  }
  if (!platform::AddStandardTcpIpPort(Wide(arguments[0]), Wide(arguments[1]), static_cast<DWORD>(number))) {
    std::fprintf(stderr, "faxadmin: the port was not added (error %u)\n", GetLastError());
    return 1;
  }
  std::printf("port %s: %s:%lu\n", arguments[0].c_str(), arguments[1].c_str(), number);
  return 0;
}

int AddQueue(const Arguments& arguments) {
  if (arguments.size() != 2) {
    std::fputs("usage: faxadmin add-queue NAME PORT\n", stderr);
    return 2;
  }
  std::string error;
  if (!driver_setup::AddFaxQueue(Wide(arguments[0]), Wide(arguments[1]), error)) {
    std::fprintf(stderr, "faxadmin: %s\n", error.c_str());
    return 1;
  }
  std::printf("queue %s on port %s\n", arguments[0].c_str(), arguments[1].c_str());
  return 0;
}

int DeleteQueue(const Arguments& arguments) {
  if (arguments.size() != 1) {
    std::fputs("usage: faxadmin delete-queue NAME\n", stderr);
    return 2;
  }
  std::u16string name = Wide(arguments[0]);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &defaults)) {
    std::fprintf(stderr, "faxadmin: no queue %s (error %u)\n", arguments[0].c_str(), GetLastError());
    return 1;
  }
  BOOL deleted = DeletePrinter(printer);
  DWORD error = GetLastError();
  ClosePrinter(printer);
  if (!deleted) {
    std::fprintf(stderr, "faxadmin: the queue was not deleted (error %u)\n", error);
    return 1;
  }
  std::printf("deleted queue %s\n", arguments[0].c_str());
  return 0;
}

}  // namespace faxadmin
