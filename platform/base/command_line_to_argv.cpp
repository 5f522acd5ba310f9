// CommandLineToArgvW: ParseCommandLine's arguments in one LocalFree block.
//
//   [argv[0]] ... [argv[n-1]] [null]   pointers
//   "arg0\0" ... "argn-1\0"            the strings, right after
#include <climits>
#include <filesystem>
#include <new>
#include <system_error>

#include "local_block.h"
#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"

extern "C" LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
  if (!pNumArgs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    std::vector<std::u16string> arguments;
    if (!lpCmdLine || !*lpCmdLine) {
      std::error_code ec;
      arguments.push_back(platform::FromPath(std::filesystem::read_symlink("/proc/self/exe", ec)));
    } else {
      arguments = platform::ParseCommandLine(platform::WideView(lpCmdLine));
    }
    if (arguments.size() > INT_MAX) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // Every size is bounded by the line's own length, which fits in memory.
    std::size_t pointer_bytes = (arguments.size() + 1) * sizeof(LPWSTR);
    std::size_t text_units = 0;
    for (const auto& argument : arguments) text_units += argument.size() + 1;
    void* block = platform::internal::AllocateLocalBlock(pointer_bytes + text_units * sizeof(WCHAR));
    if (!block) return nullptr;  // ERROR_NOT_ENOUGH_MEMORY

    auto* argv = static_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<WCHAR*>(static_cast<unsigned char*>(block) + pointer_bytes);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      argv[i] = text;
      text += arguments[i].copy(text, arguments[i].size());
      *text++ = u'\0';
    }
    argv[arguments.size()] = nullptr;
    *pNumArgs = static_cast<int>(arguments.size());
    return argv;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}
