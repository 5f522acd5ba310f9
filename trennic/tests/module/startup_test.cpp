// The library's start-up and end: the codec it cannot load without, the
// banner of its log, the Windows Sockets it starts for itself.
#include <gtest/gtest.h>

#include <regex>

#include "loaded_library.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/winsock/winsock.h"

namespace trennic::testing {
namespace {

class StartupTest : public ::testing::Test {
 protected:
  platform::testing::TempMachineRoot root_;
};

TEST_F(StartupTest, WithoutTheCodecTheLibraryDoesNotLoad) {
  // Nothing beside the library, nothing in the machine's driver folder and
  // no codec in the process: start-up refuses the load.
  LibraryFolder folder(CodecBeside::kNone);
  folder.SwitchLogOn();
  SetLastError(0);
  EXPECT_EQ(LoadFrom(folder), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
  EXPECT_EQ(GetModuleHandleW(platform::FromPath(folder.LibraryPath()).c_str()), nullptr);
  const std::string log = folder.LogText();
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(httpxml\.cpp\(\d+\) : System Error\(\d+\)\r\nMessage: Fennor\.dll\r\n)")))
      << log;
}

TEST_F(StartupTest, ACodecWithoutAnEntryPointIsRefused) {
  LibraryFolder folder(CodecBeside::kPartial);
  folder.SwitchLogOn();
  EXPECT_EQ(LoadFrom(folder), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
  const std::string log = folder.LogText();
  EXPECT_NE(log.find(" : System Error(127)\r\nMessage: QelPasswordEncryptWithDateA\r\n"), std::string::npos) << log;
  // Nothing of the refused codec stays loaded.
  EXPECT_EQ(GetModuleHandleW(platform::FromPath(folder.path() / "Fennor.so").c_str()), nullptr);
}

TEST_F(StartupTest, TheCodecBesideTheLibraryIsBoundAndFreedWithIt) {
  LibraryFolder folder(CodecBeside::kReal);
  HMODULE module = LoadFrom(folder);
  ASSERT_NE(module, nullptr) << GetLastError();
  const std::u16string codec = platform::FromPath(folder.path() / "Fennor.so");
  EXPECT_NE(GetModuleHandleW(codec.c_str()), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(codec.c_str()), nullptr);
}

TEST_F(StartupTest, TheBannerNamesTheModuleWhenTheLogExists) {
  LibraryFolder folder(CodecBeside::kReal);
  folder.SwitchLogOn();
  HMODULE module = LoadFrom(folder);
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_TRUE(std::regex_match(folder.LogText(),
                               std::regex(R"(\r\n\[ *\d+\.\d{3}\]  ==========  \d{4}/\d\d/\d\d \d\d:\d\d:\d\d )"
                                          R"(Trennic ========== \r\n)")))
      << folder.LogText();
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(StartupTest, WithoutTheLogFileNothingIsWritten) {
  LibraryFolder folder(CodecBeside::kReal);
  HMODULE module = LoadFrom(folder);
  ASSERT_NE(module, nullptr) << GetLastError();
  const HTTPXMLAPI api = TableOf(module);
  HTTPXMLAPI larger[2] = {};
  auto get = reinterpret_cast<GETHTTPXMLPROC>(GetProcAddress(module, "GetHTTPXML"));
  EXPECT_FALSE(get(larger, sizeof(HTTPXMLAPI) + 8));
  api.ObjDelete(api.CmdCreate(nullptr));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(std::filesystem::exists(folder.LogPath()));
}

TEST_F(StartupTest, ALargerTableIsLogged) {
  LibraryFolder folder(CodecBeside::kReal);
  folder.SwitchLogOn();
  HMODULE module = LoadFrom(folder);
  ASSERT_NE(module, nullptr) << GetLastError();
  auto get = reinterpret_cast<GETHTTPXMLPROC>(GetProcAddress(module, "GetHTTPXML"));
  HTTPXMLAPI larger[2] = {};
  EXPECT_FALSE(get(larger, 456));
  EXPECT_NE(folder.LogText().find("GetHTTPXML Request data size(456) - sizeof(HTTPXMLAPI)(448)\r\n"), std::string::npos)
      << folder.LogText();
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(StartupTest, SocketsAreStartedOnceAndEndedWithTheLibrary) {
  LibraryFolder folder(CodecBeside::kReal);
  HMODULE module = LoadFrom(folder);
  ASSERT_NE(module, nullptr) << GetLastError();
  const HTTPXMLAPI api = TableOf(module);
  EXPECT_TRUE(api.SocketInit());
  EXPECT_TRUE(api.SocketInit());
  EXPECT_TRUE(FreeLibrary(module));
  // The library's one start-up ended with it: none is left to clean up.
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

}  // namespace
}  // namespace trennic::testing
