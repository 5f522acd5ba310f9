#include "platform/base/debug_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "temp_machine_root.h"

namespace platform {
namespace {

TEST(OutputDebugString, GoesToTheSinkTheEnvironmentNames) {
  testing::TempMachineRoot root;
  auto file = root.path() / "debugger.txt";
  ::setenv("NORVANE_DEBUG_OUTPUT", file.c_str(), 1);
  OutputDebugStringW(u"Brimlet:\u65e5\u672c\r\n");
  OutputDebugStringA("ansi \x93\xfa\n");  // code page 932
  ::unsetenv("NORVANE_DEBUG_OUTPUT");
  OutputDebugStringW(u"dropped\n");
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "Brimlet:\xE6\x97\xA5\xE6\x9C\xAC\r\nansi \xE6\x97\xA5\n");
}

TEST(OutputDebugString, TestsCanCaptureIt) {
  std::u16string seen;
  platform::testing::SetDebugOutputSinkForTesting([&](std::u16string_view text) { seen += text; });
  OutputDebugStringW(u"one ");
  OutputDebugStringW(nullptr);
  OutputDebugStringW(u"two");
  platform::testing::SetDebugOutputSinkForTesting({});
  EXPECT_EQ(seen, u"one two");
}

}  // namespace
}  // namespace platform
