// faxadmin: sets up the fax driver on the machine root, as Add Printer does.
//
//   faxadmin install [FOLDER]             copy the built driver into drivers/ and register it
//   faxadmin add-port NAME HOST [PORT]    a standard TCP/IP port (raw, 9100 by default)
//   faxadmin add-queue NAME PORT          a fax queue on the driver (its printer events run)
//   faxadmin delete-queue NAME            delete a queue (its printer events run)
//   faxadmin list                         queues, ports and jobs
//   faxadmin properties QUEUE             the driver's printer properties (device sheet)
//   faxadmin document-defaults QUEUE      the queue's document defaults (document sheet)
//   faxadmin login QUEUE                  the device login of the queue (authentication dialogs)
//
// The sheets and the login show real windows when DISPLAY names a display,
// and run headless (nobody answers them) without one.
#include <cstdio>
#include <string_view>

#include "commands.h"
#include "platform/user/display_view.h"

namespace {

struct Command {
  std::string_view name;
  int (*run)(const faxadmin::Arguments&);
};
constexpr Command kCommands[] = {
    {"install", faxadmin::InstallDriver},  {"add-port", faxadmin::AddPort}, {"add-queue", faxadmin::AddQueue},
    {"delete-queue", faxadmin::DeleteQueue}, {"list", faxadmin::List},
    {"properties", faxadmin::Properties},    {"document-defaults", faxadmin::DocumentDefaults},
    {"login", faxadmin::Login},
};

int Usage() {
  std::fputs(
      "usage: faxadmin install [FOLDER] | add-port NAME HOST [PORT] | add-queue NAME PORT |\n"
      "       delete-queue NAME | list | properties QUEUE | document-defaults QUEUE |\n"
      "       login QUEUE\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string_view name = argv[1];
  platform::user::UseDisplayWhenShown();
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    const int result = command.run(faxadmin::Arguments(argv + 2, argv + argc));
    platform::user::EndDisplayView();
    return result;
  }
  return Usage();
}
