// CreateEnvironmentBlock and DestroyEnvironmentBlock: the variables a
// program of an account starts with, as a UTF-16 block.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/session/session.h"
#include "platform/session/token.h"
#include "token_object.h"

extern char** environ;

namespace platform {
namespace {

using internal::AccountIdentity;

// PATH for a fresh session, as a login gives it: root also gets the sbin folders.
constexpr char kUserPath[] = "/usr/local/bin:/usr/bin:/bin";
constexpr char kRootPath[] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
// The shell login starts for an entry that names none.
constexpr char kDefaultShell[] = "/bin/sh";
// Variables of the caller's screen that a user's program needs to show
// itself on the same one: the display, or in a headless test the script that
// plays the person at the screen.
constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "NORVANE_USER_SCRIPT"};

using Entries = std::vector<std::string>;

void Add(Entries& entries, std::string_view name, std::string_view value) {
  entries.push_back(std::string(name) + "=" + std::string(value));
}

// What every block has: the machine's variables.
void AddMachineVariables(Entries& entries, uid_t uid) {
  Add(entries, "PATH", uid == 0 ? kRootPath : kUserPath);
  Add(entries, "NORVANE_ROOT", MachineRoot().string());
}

// The console user's own environment (see session.h).
Entries SessionUserEnvironment(const AccountIdentity& user) {
  Entries entries;
  Add(entries, "HOME", user.home);
  Add(entries, "USER", user.user_name);
  Add(entries, "LOGNAME", user.user_name);
  Add(entries, "SHELL", user.shell.empty() ? kDefaultShell : user.shell);
  AddMachineVariables(entries, user.uid);
  std::string runtime = "/run/user/" + std::to_string(user.uid);
  struct stat st {};
  if (::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Add(entries, "XDG_RUNTIME_DIR", runtime);
  for (const char* name : kDisplayVariables) {
    if (const char* value = std::getenv(name)) Add(entries, name, value);
  }
  return entries;
}

Entries ProcessEnvironment() {
  Entries entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

// The block: each entry and its NUL, then one more NUL.
LPVOID MakeBlock(const Entries& entries) {
  std::u16string text;
  for (const std::string& entry : entries) {
    text += Utf8ToUtf16(entry);
    text += u'\0';
  }
  text += u'\0';
  if (text.size() == 1) text += u'\0';  // an empty block still reads as "no entries"
  auto* block = new char16_t[text.size()];
  std::memcpy(block, text.data(), text.size() * sizeof(char16_t));
  return block;
}

}  // namespace
}  // namespace platform

extern "C" BOOL WINAPI CreateEnvironmentBlock(LPVOID* lpEnvironment, HANDLE hToken, BOOL) {
  using namespace platform;
  if (!lpEnvironment) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpEnvironment = nullptr;
  return internal::GuardExport(FALSE, [&]() -> BOOL {
    Entries entries;
    if (!hToken) {
      AddMachineVariables(entries, ::geteuid());
    } else {
      auto token = internal::LookupToken(hToken, TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_DUPLICATE);
      if (!token) return FALSE;
      const AccountIdentity& account = *token->identity();
      entries = account.session_user ? SessionUserEnvironment(account) : ProcessEnvironment();
    }
    *lpEnvironment = MakeBlock(entries);
    return TRUE;
  });
}

extern "C" BOOL WINAPI DestroyEnvironmentBlock(LPVOID lpEnvironment) {
  if (!lpEnvironment) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  delete[] static_cast<char16_t*>(lpEnvironment);
  return TRUE;
}
