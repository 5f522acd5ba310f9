// faxadmin login: the device login of a queue, as its device settings open
// it: the authentication library of the queue's driver folder, its login
// workflow modal over a window of the program, the user it logged in.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "pellamy/pellamy.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace faxadmin {
namespace {

constexpr char16_t kOwnerClass[] = u"FaxAdminLogin";

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The folder of the queue's driver files ("" when the queue does not open).
std::u16string DriverFolderOf(const std::u16string& queue) {
  std::u16string name = queue;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(name.data(), &printer, &defaults)) return u"";
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<std::uint64_t> buffer((needed + 7) / 8 + 1);
  std::u16string folder;
  if (needed >= sizeof(DRIVER_INFO_2W) &&
      GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) {
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    if (info->pConfigFile) {
      folder = info->pConfigFile;
      folder.resize(folder.rfind(u'/') == std::u16string::npos ? 0 : folder.rfind(u'/'));
    }
  }
  ClosePrinter(printer);
  return folder;
}

// The window the login is modal over; hidden, as the device settings page
// stands behind the dialogs and is no part of them.
HWND MakeOwner() {
  WNDCLASSW record{};
  record.lpfnWndProc = OwnerProc;
  record.lpszClassName = kOwnerClass;
  RegisterClassW(&record);
  return CreateWindowExW(0, kOwnerClass, u"faxadmin", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                         nullptr, nullptr);
}

}  // namespace

int Login(const Arguments& arguments) {
  if (arguments.size() != 1) {
    std::fputs("usage: faxadmin login QUEUE\n", stderr);
    return 2;
  }
  const std::u16string queue = platform::Utf8ToUtf16(arguments[0]);
  const std::u16string folder = DriverFolderOf(queue);
  if (folder.empty()) {
    std::fprintf(stderr, "faxadmin: the queue %s cannot be opened\n", arguments[0].c_str());
    return 1;
  }
  const std::u16string library_path = folder + u"/Pellamy.dll";
  HMODULE library = LoadLibraryW(library_path.c_str());
  auto open = library ? reinterpret_cast<PFN_OpenAuthenticationDialogW>(GetProcAddress(library, "OpenAuthenticationDialogW"))
                      : nullptr;
  if (!open) {
    std::fprintf(stderr, "faxadmin: the driver's authentication library does not load\n");
    if (library) FreeLibrary(library);
    return 1;
  }
  HWND owner = MakeOwner();
  USERINFOW user{};
  // As the device settings ask: the port last used (or the default), plain
  // HTTP, reconnecting on the user's word, the user kept.
  const BOOL logged_in = owner && open(queue.c_str(), owner, 0, FALSE, TRUE, TRUE, &user);
  const DWORD error = GetLastError();
  if (owner) DestroyWindow(owner);
  FreeLibrary(library);
  if (logged_in) {
    std::printf("logged in as %s\n", platform::Utf16ToUtf8(user.UserName).c_str());
    return 0;
  }
  if (error == AUTHERR_CANCELLED) {
    std::printf("login cancelled\n");
    return 3;
  }
  std::fprintf(stderr, "faxadmin: the login failed (error 0x%08x)\n", static_cast<unsigned>(error));
  return 1;
}

}  // namespace faxadmin
