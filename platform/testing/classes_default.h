// Writes the default value of a key under HKEY_CLASSES_ROOT, as the shell's
// associations keep them (a type's program, a verb's command line), for the
// tests of what the desktop opens.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/base/last_error.h"
#include "platform/registry.h"

namespace platform::testing {

inline void SetClassesDefault(const std::u16string& path, const std::u16string& text, DWORD type = REG_SZ) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            static_cast<LONG>(ERROR_SUCCESS));
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))),
            static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(key);
}

}  // namespace platform::testing
