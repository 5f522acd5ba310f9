// The model discovery of a new queue, as `faxadmin add-queue` and the
// spooler's printer events run it on a fresh machine root: the device's
// sysDescr read over SNMP from the device simulator's agent (or a scripted
// agent on 127.0.0.1 for what the simulator will not do), compared with the
// model list of Vantor.ini, and kept as the queue's printer data.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "devsim_process.h"
#include "driver_common/printer_data.h"
#include "driver_common/printer_handle.h"
#include "driver_setup/fax_queue.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/registry.h"
#include "platform/snmp/snmp_message.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"
#include "run_program.h"
#include "scripted_agent.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace caddow {
namespace {

namespace fs = std::filesystem;
using platform::snmp::testing::AnswerTo;
using platform::snmp::testing::Bytes;
using platform::snmp::testing::EachWith;
using platform::snmp::testing::ScriptedAgent;

constexpr char kModelList[] = "[OptionalFunction]\r\nIsSystemVersion6=Brand X,Norvane MF-7\r\n";
// An empty item matches every model: the flag then says whether a
// description was read at all.
constexpr char kEveryModel[] = "[OptionalFunction]\r\nIsSystemVersion6=,\r\n";

// What the discovery left in the queue's printer data.
struct Discovery {
  std::optional<DWORD> optional_function;
  std::optional<std::u16string> configured_port;  // the stored bytes, terminator included
};

class ModelDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Run({"install", DRIVER_BUILD_FOLDER});
    Run({"add-port", "Device", "127.0.0.1", "9100"});
  }
  void Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), FAXADMIN_PROGRAM);
    auto result = platform::testing::RunProgram(arguments);
    ASSERT_EQ(result.exit_code, 0) << arguments[1] << ": " << result.errors;
  }
  static fs::path Drivers() { return *platform::GetMachineFolder(platform::MachineFolder::kDrivers); }
  static void WriteVantorIni(const std::string& text) { std::ofstream(Drivers() / "Vantor.ini") << text; }

  // The simulator's agent with `sys_descr`; the platform sends SNMP to it.
  void StartDevsim(const std::string& sys_descr) {
    WriteFixture(sys_descr, "tarnox");
    std::string error;
    ASSERT_TRUE(devsim_.Start(DEVSIM_PROGRAM, folder_.path() / "jobs",
                              {"--snmp-port", "0", "--fixture", fixture().string()}, error))
        << error;
    root_.WriteMachineIni("SnmpPort=" + std::to_string(devsim_.snmp_port()) + "\n");
  }
  // The running simulator reads its fixture afresh for every request; the
  // new one is renamed over the old one, so it never sees half of it.
  void WriteFixture(const std::string& sys_descr, const std::string& community) {
    const fs::path temporary = folder_.path() / "fixture.new";
    std::ofstream(temporary) << "[device]\nsys_descr = \"" << sys_descr << "\"\nsnmp_community = " << community
                             << "\n";
    fs::rename(temporary, fixture());
  }
  fs::path fixture() const { return folder_.path() / "fixture.ini"; }

  static Discovery Read(const std::u16string& queue) {
    Discovery found;
    driver_common::ScopedPrinter printer(queue.c_str(), PRINTER_ACCESS_USE);
    if (!printer.is_open()) return found;
    if (auto value = driver_common::ReadPrinterDataValue(printer.get(), u"OptionalFunction");
        value && value->type == REG_DWORD && value->bytes.size() == 4) {
      DWORD flag = 0;
      std::memcpy(&flag, value->bytes.data(), 4);
      found.optional_function = flag;
    }
    if (auto value = driver_common::ReadPrinterDataValue(printer.get(), u"ConfiguratedPort");
        value && value->type == REG_SZ) {
      std::u16string text(value->bytes.size() / 2, u'\0');
      std::memcpy(text.data(), value->bytes.data(), text.size() * 2);
      found.configured_port = text;
    }
    return found;
  }
  static std::u16string Stored(std::u16string_view port) { return std::u16string(port) + u'\0'; }

  // The installed plug-in's event entry, called as the spooler calls it.
  static BOOL FireEvent(std::u16string name, INT event) {
    HMODULE caddow = LoadLibraryW(platform::FromPath(Drivers() / "Caddow.so").c_str());
    EXPECT_NE(caddow, nullptr);
    auto entry = reinterpret_cast<PFN_DrvPrinterEvent>(GetProcAddress(caddow, "DrvPrinterEvent"));
    EXPECT_NE(entry, nullptr);
    BOOL result = entry != nullptr ? entry(name.data(), event, PRINTER_EVENT_FLAG_NO_UI, 0) : FALSE;
    FreeLibrary(caddow);
    return result;
  }

  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder folder_;
  devsim::testing::DevsimProcess devsim_;
};

TEST_F(ModelDiscoveryTest, ANewQueueKeepsWhatTheDevicesDescriptionSays) {
  StartDevsim("Norvane MF-7350 fax");
  struct Case {
    const char* name;
    std::string sys_descr;
    const char* device_community;
    const char* vantor;  // Vantor.ini after the model list
    DWORD expected;
  };
  const Case cases[] = {
      {"a model of the list", "Norvane MF-7350 fax", "tarnox", "", 1},
      {"a model not in the list", "Norvane LP-200", "tarnox", "", 0},
      {"127 characters", "Norvane MF-7" + std::string(115, 'x'), "tarnox", "", 1},
      {"128 characters count as no answer", "Norvane MF-7" + std::string(116, 'x'), "tarnox", "", 0},
      {"the device answers another community", "Norvane MF-7350 fax", "private", "", 0},
      {"the configured community", "Norvane MF-7350 fax", "private", "[SNMP]\r\nCommunity=private\r\n", 1},
  };
  int queue_number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFixture(c.sys_descr, c.device_community);
    WriteVantorIni(std::string(kModelList) + c.vantor);
    const std::string queue = "Fax" + std::to_string(++queue_number);
    Run({"add-queue", queue, "Device"});
    Discovery found = Read(platform::Utf8ToUtf16(queue));
    EXPECT_EQ(found.optional_function, c.expected);
    EXPECT_EQ(found.configured_port, Stored(u"Device"));
  }
}

TEST_F(ModelDiscoveryTest, OnlyAnotherPortTriggersANewDiscovery) {
  StartDevsim("Norvane MF-7350 fax");
  WriteVantorIni(kModelList);
  Run({"add-queue", "Fax", "Device"});
  ASSERT_EQ(Read(u"Fax").optional_function, 1u);

  // The device now says it is another model; on the same port it is not asked.
  WriteFixture("Norvane LP-200", "tarnox");
  for (INT event : {PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_CACHE_REFRESH}) {
    SCOPED_TRACE(event);
    EXPECT_TRUE(FireEvent(u"Fax", event));
    EXPECT_EQ(Read(u"Fax").optional_function, 1u);
    EXPECT_EQ(Read(u"Fax").configured_port, Stored(u"Device"));
  }

  // Moved to another port, the queue learns the device anew at the next
  // initialization, and again when it moves back.
  Run({"add-port", "Device2", "127.0.0.1", "9101"});
  std::string error;
  ASSERT_TRUE(driver_setup::SetQueuePort(u"Fax", u"Device2", error)) << error;
  EXPECT_EQ(Read(u"Fax").optional_function, 1u) << "moving alone runs no discovery";
  EXPECT_TRUE(FireEvent(u"Fax", PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(Read(u"Fax").optional_function, 0u);
  EXPECT_EQ(Read(u"Fax").configured_port, Stored(u"Device2"));

  WriteFixture("Norvane MF-7350 fax", "tarnox");
  ASSERT_TRUE(driver_setup::SetQueuePort(u"Fax", u"Device", error)) << error;
  EXPECT_TRUE(FireEvent(u"Fax", PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(Read(u"Fax").optional_function, 1u);
  EXPECT_EQ(Read(u"Fax").configured_port, Stored(u"Device"));
}

TEST_F(ModelDiscoveryTest, ADeviceThatDoesNotAnswerIsNotAskedAgainOnTheSamePort) {
  // Silent until the test lets it answer.
  std::atomic<bool> answering{false};
  ScriptedAgent agent([&](const std::optional<platform::snmp::Message>& request, std::span<const std::uint8_t>) {
    if (!request || !answering) return std::vector<Bytes>{};
    return std::vector<Bytes>{AnswerTo(*request, EachWith(*request, platform::snmp::Value::Text("Norvane MF-7")))};
  });
  root_.WriteMachineIni("SnmpPort=" + std::to_string(agent.port()) + "\n");
  WriteVantorIni(kEveryModel);

  Run({"add-queue", "Fax", "Device"});
  ASSERT_TRUE(agent.WaitForDatagrams(1)) << "the device was asked";
  EXPECT_EQ(Read(u"Fax").optional_function, 0u);
  EXPECT_EQ(Read(u"Fax").configured_port, Stored(u"Device"));

  answering = true;
  EXPECT_TRUE(FireEvent(u"Fax", PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(Read(u"Fax").optional_function, 0u) << "an answer now would have switched the functions on";
}

TEST_F(ModelDiscoveryTest, OnlyATextValueIsADescription) {
  using platform::snmp::Value;
  struct Case {
    const char* name;
    std::optional<Value> value;  // nothing: v1's noSuchName
    DWORD expected;
  };
  const std::uint8_t address[] = {192, 168, 0, 10};
  const Case cases[] = {
      {"an OCTET STRING", Value::Text("Norvane MF-7350"), 1},
      {"an IpAddress", Value::Octets(platform::snmp::kSyntaxIpAddress, address), 1},
      {"an INTEGER", Value::Integer(7350), 0},
      {"noSuchName", std::nullopt, 0},
  };
  WriteVantorIni(kEveryModel);
  int queue_number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAgent agent([&](const std::optional<platform::snmp::Message>& request, std::span<const std::uint8_t>) {
      if (!request) return std::vector<Bytes>{};
      if (!c.value) {
        return std::vector<Bytes>{AnswerTo(*request, request->pdu.bindings, platform::snmp::kErrorNoSuchName, 1)};
      }
      return std::vector<Bytes>{AnswerTo(*request, EachWith(*request, *c.value))};
    });
    root_.WriteMachineIni("SnmpPort=" + std::to_string(agent.port()) + "\n");
    const std::string queue = "Fax" + std::to_string(++queue_number);
    Run({"add-queue", queue, "Device"});
    EXPECT_EQ(Read(platform::Utf8ToUtf16(queue)).optional_function, c.expected);
  }
}

TEST_F(ModelDiscoveryTest, WithoutTheSnmpLibraryTheExtendedFunctionsStayOff) {
  StartDevsim("Norvane MF-7350 fax");
  WriteVantorIni(kModelList);
  fs::remove(Drivers() / "Sorvald.so");
  Run({"add-queue", "Fax", "Device"});
  EXPECT_EQ(Read(u"Fax").optional_function, 0u);
  EXPECT_EQ(Read(u"Fax").configured_port, Stored(u"Device"));
}

}  // namespace
}  // namespace caddow
