// The record the test libraries keep of their DllMain calls: one line per
// call, appended to the file that NORVANE_TEST_MODULE_LOG names, so that a
// test can still read it after the library is unloaded.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/module.h"

namespace norvane_test {

constexpr const char* kDllMainLogVariable = "NORVANE_TEST_MODULE_LOG";

// "TestAttach attach 0x7f0123456000 null": library, reason, instance, reserved.
static inline int FormatDllMainCall(char* out, std::size_t size, const char* library, DWORD reason,
                                    const void* instance, const void* reserved) {
  constexpr const char* kReasons[] = {"detach", "attach", "thread-attach", "thread-detach"};
  const char* reason_name = reason < sizeof(kReasons) / sizeof(kReasons[0]) ? kReasons[reason] : "unknown";
  return std::snprintf(out, size, "%s %s %p %s", library, reason_name, instance, reserved ? "set" : "null");
}

static inline void RecordDllMainCall(const char* library, DWORD reason, HINSTANCE instance, LPVOID reserved) {
  const char* log = std::getenv(kDllMainLogVariable);
  if (!log || !*log) return;
  char line[256];
  FormatDllMainCall(line, sizeof(line), library, reason, instance, reserved);
  if (std::FILE* file = std::fopen(log, "a")) {
    std::fprintf(file, "%s\n", line);
    std::fclose(file);
  }
}

}  // namespace norvane_test
