// The stored login on the user's whole road: the user logs in at the device
// through the installed Pellamy.so, the settings plug-in's bridges read the
// user back from that library and put them into the queue's secure-print
// user block, and faxprint's job to the device carries the user and the
// digest of their password. No file of the machine holds the password in
// the clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "caddow/settings_records.h"
#include "devsim_process.h"
#include "driver_common/auth_bridges.h"
#include "driver_common/driver_config.h"
#include "driver_common/password_field.h"
#include "driver_setup/driver_install.h"
#include "driver_setup/fax_queue.h"
#include "fennor/fennor.h"
#include "pjldump/pjl_parser.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler.h"
#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::RunProgram;

// faxprint's default queue, made before faxprint runs so that the user can
// log in on it first; faxprint points it at its own simulator.
constexpr char16_t kQueue[] = u"Norvane Fax";
constexpr char kPassword[] = "Sesam-0pen";
constexpr char16_t kWidePassword[] = u"Sesam-0pen";

constexpr char kFixture[] = R"([user]
name = alice
password = Sesam-0pen
display_name = Alice Liddell
group = Sales
)";

std::vector<char> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Holds(const std::vector<char>& bytes, std::string_view needle) {
  return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

// Every file under `folder`; a folder that cannot be read fails the test,
// so that no file escapes the search.
std::vector<fs::path> FilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  EXPECT_FALSE(error) << folder << ": " << error.message();
  return files;
}

// Those of `files` that hold `text` in ANSI or in UTF-16.
std::vector<fs::path> FilesHolding(const std::vector<fs::path>& files, std::string_view text) {
  std::string wide;
  for (char c : text) wide += std::string{c, '\0'};
  std::vector<fs::path> found;
  for (const fs::path& file : files) {
    const std::vector<char> bytes = FileBytes(file);
    if (Holds(bytes, text) || Holds(bytes, wide)) found.push_back(file);
  }
  return found;
}

// The job digest the device expects: the password through the codec's
// string cipher keyed by the first page's data length.
std::string ExpectedDigest(const fs::path& codec_path, const std::string& data_length) {
  HMODULE codec = LoadLibraryW(platform::FromPath(codec_path).c_str());
  EXPECT_NE(codec, nullptr);
  if (codec == nullptr) return {};
  auto encrypt = reinterpret_cast<QelPasswordEncryptWithStringAProc>(
      GetProcAddress(codec, "QelPasswordEncryptWithStringA"));
  auto release = reinterpret_cast<QelCodecFreeProc>(GetProcAddress(codec, "QelCodecFree"));
  std::string digest;
  char* text = nullptr;
  int length = 0;
  if (encrypt != nullptr && release != nullptr &&
      encrypt(kPassword, static_cast<int>(std::strlen(kPassword)), data_length.c_str(),
              static_cast<int>(data_length.size()), &text, &length) == FENNOR_SUCCESS) {
    digest.assign(text, static_cast<std::size_t>(std::min(length, 64)));
    release(text);
  }
  FreeLibrary(codec);
  return digest;
}

std::string JobFolderOf(const std::string& output) {
  const std::string marker = "the job is in ";
  const auto at = output.find(marker);
  if (at == std::string::npos) return {};
  const auto end = output.find('\n', at);
  return output.substr(at + marker.size(), end - at - marker.size());
}

class SecurePrintEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    auto installed = driver_setup::InstallDriver(DRIVER_BUILD_FOLDER);
    ASSERT_TRUE(installed.ok) << installed.error;
    drivers_ = root_.path() / "drivers";
    ASSERT_TRUE(fs::exists(drivers_ / "Pellamy.so"));
    // The libraries that see the password log all along the road.
    for (const char* log : {"Pellamy.log", "Trennic.log"}) std::ofstream(drivers_ / log).flush();
    ASSERT_TRUE(platform::AddStandardTcpIpPort(u"127.0.0.1_9", u"127.0.0.1", 9));
    std::string error;
    ASSERT_TRUE(driver_setup::AddFaxQueue(kQueue, u"127.0.0.1_9", error)) << error;
    // The device's web side, for the login.
    std::ofstream(scratch_.path() / "fixture.ini") << kFixture;
    ASSERT_TRUE(device_.Start(DEVSIM_PROGRAM, scratch_.path() / "jobs",
                              {"--http-port", "0", "--fixture", (scratch_.path() / "fixture.ini").string(),
                               "--requests", (scratch_.path() / "requests").string()},
                              error))
        << error;
    driver_common::testing::SetModuleDirForTesting(platform::FromPath(drivers_));
  }
  void TearDown() override { driver_common::testing::SetModuleDirForTesting(u""); }

  // The login as the authentication library's callers make it: the
  // installed library loaded by its full path.
  void LogIn() {
    HMODULE pellamy = LoadLibraryW(platform::FromPath(drivers_ / "Pellamy.so").c_str());
    ASSERT_NE(pellamy, nullptr) << GetLastError();
    auto set_user = reinterpret_cast<PFN_SetAuthenticationUserInfoW>(GetProcAddress(pellamy, "SetAuthenticationUserInfoW"));
    ASSERT_NE(set_user, nullptr);
    USERINFOW alice{};
    std::memcpy(alice.UserName, u"alice", sizeof(u"alice"));
    std::memcpy(alice.DisplayName, u"Alice Liddell", sizeof(u"Alice Liddell"));
    std::memcpy(alice.UserGroup, u"Sales", sizeof(u"Sales"));
    const BOOL stored = set_user(kQueue, device_.http_port(), FALSE, &alice, kWidePassword);
    const DWORD error = GetLastError();
    FreeLibrary(pellamy);
    ASSERT_TRUE(stored) << error;
  }

  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder scratch_;
  devsim::testing::DevsimProcess device_;
  fs::path drivers_;
};

TEST_F(SecurePrintEndToEnd, TheBridgesReadTheLoginAndTheJobCarriesIt) {
  // Before any login the library knows no user of the queue.
  DRVUSERINFO block{};
  EXPECT_FALSE(driver_common::GetAuthUserInfo(kQueue, &block));
  ASSERT_NO_FATAL_FAILURE(LogIn());

  // The bridges against the real library.
  EXPECT_TRUE(driver_common::IsAuthSupportedPrinter(kQueue));
  WCHAR address[128] = {};
  ASSERT_TRUE(driver_common::QueryPrinterAddress(kQueue, address, sizeof address));
  EXPECT_EQ(std::u16string(address), u"127.0.0.1");
  DWORD flags = 99;
  ASSERT_TRUE(driver_common::GetAuthUserOptionFlags(kQueue, &flags));
  EXPECT_EQ(flags, 0u);
  ASSERT_TRUE(driver_common::GetAuthUserInfo(kQueue, &block));
  EXPECT_EQ(std::u16string(block.User.UserName), u"alice");
  EXPECT_EQ(std::u16string(block.User.DisplayName), u"Alice Liddell");
  EXPECT_EQ(std::u16string(block.User.UserGroup), u"Sales");
  const auto opened = driver_common::OpenPasswordField(u"alice", block.Password);
  ASSERT_TRUE(opened);
  EXPECT_EQ(*opened, kWidePassword);

  // The user goes into the queue's default settings for secure print, as
  // the FAX page does.
  block.SecurePrint = 1;
  {
    std::u16string name = kQueue;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &access)) << GetLastError();
    driver_common::WriteUserToDefaultDevMode(printer, block);
    ClosePrinter(printer);
  }

  const auto printed = RunProgram({FAXPRINT_PROGRAM, SAMPLE_PBM});
  ASSERT_EQ(printed.exit_code, 0) << printed.errors;
  const fs::path job = JobFolderOf(printed.output);
  ASSERT_FALSE(job.empty()) << printed.output;
  const std::vector<char> stream = FileBytes(job / "job.pjl");
  auto parsed = pjldump::ParseJobStream(std::vector<std::uint8_t>(stream.begin(), stream.end()));
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(pjldump::FindSetValue(*parsed.value, "SECURITY"), "ON");
  EXPECT_EQ(pjldump::FindSetValue(*parsed.value, "USERNAME"), "\"alice\"");
  // The digest is keyed by the first page's data length.
  const auto lengths = pjldump::FindSetValues(*parsed.value, "GDILENGTH");
  ASSERT_FALSE(lengths.empty());
  const auto digest = pjldump::FindSetValue(*parsed.value, "DIGEST");
  ASSERT_TRUE(digest);
  EXPECT_FALSE(digest->empty());
  EXPECT_EQ(*digest, ExpectedDigest(drivers_ / "Fennor.so", lengths.front()));

  // Nowhere on the machine in the clear: registry, spooler, journals, logs,
  // the job, and the requests the device received (its own fixture knows
  // the password, as the device does).
  std::vector<fs::path> files = FilesUnder(root_.path());
  for (const char* folder : {"requests", "jobs"}) {
    for (const fs::path& file : FilesUnder(scratch_.path() / folder)) files.push_back(file);
  }
  for (const fs::path& searched :
       {root_.path() / "registry.db", job / "job.pjl", drivers_ / "Pellamy.log", drivers_ / "Trennic.log"}) {
    EXPECT_NE(std::find(files.begin(), files.end(), searched), files.end()) << searched << " is searched";
  }
  EXPECT_EQ(FilesHolding(files, kPassword), std::vector<fs::path>{});
  EXPECT_NE(FileBytes(drivers_ / "Pellamy.log").size(), 0u);
  EXPECT_NE(FileBytes(drivers_ / "Trennic.log").size(), 0u);

  // Forgetting the user ends what the bridges give.
  EXPECT_TRUE(driver_common::DeleteAuthUser(kQueue));
  DRVUSERINFO after{};
  EXPECT_FALSE(driver_common::GetAuthUserInfo(kQueue, &after));
}

}  // namespace
