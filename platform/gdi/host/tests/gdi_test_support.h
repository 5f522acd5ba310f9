// What the driver host's and the journal's tests share: the test driver's
// file, DEVMODEs that configure it, its log, and images to draw.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "modules/test_graphics_driver.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/gdi/driver_host.h"
#include "platform/kernel/module.h"
#include "platform/spooler/devmode.h"

namespace gdi_test {

namespace tgd = test_graphics_driver;

inline std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

inline std::u16string DriverPath() { return platform::FromPath(ProgramFolder() / "TestGraphicsDriver.so"); }

// A DEVMODE whose private part configures the test driver.
inline std::vector<BYTE> MakeDevmode(DWORD flags, LONG width = 64, LONG height = 48, LONG band = 20) {
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + sizeof(tgd::TestDriverSettings));
  DEVMODEW devmode{};
  std::memcpy(devmode.dmDeviceName, u"Test Fax", 16);
  devmode.dmSpecVersion = DM_SPECVERSION;
  devmode.dmSize = sizeof(DEVMODEW);
  devmode.dmDriverExtra = sizeof(tgd::TestDriverSettings);
  devmode.dmFields = DM_ORIENTATION;
  devmode.dmOrientation = DMORIENT_PORTRAIT;
  tgd::TestDriverSettings settings{tgd::kMagic, flags, width, height, band};
  std::memcpy(bytes.data(), &devmode, sizeof devmode);
  std::memcpy(bytes.data() + sizeof devmode, &settings, sizeof settings);
  return bytes;
}

// The test driver's own exports, with a reference of our own so the log
// outlives the host that unloads the driver.
class DriverModule {
 public:
  DriverModule() {
    module_ = LoadLibraryW(DriverPath().c_str());
    EXPECT_NE(module_, nullptr) << GetLastError();
    log_ = reinterpret_cast<tgd::LogFunction>(GetProcAddress(module_, tgd::kLogExport));
    clear_ = reinterpret_cast<tgd::ClearLogFunction>(GetProcAddress(module_, tgd::kClearLogExport));
    last_page_ = reinterpret_cast<tgd::LastPageFunction>(GetProcAddress(module_, tgd::kLastPageExport));
    clear_();
  }
  ~DriverModule() { FreeLibrary(module_); }
  DriverModule(const DriverModule&) = delete;
  DriverModule& operator=(const DriverModule&) = delete;

  std::string Log() const { return log_(); }
  void Clear() const { clear_(); }
  // The last finished page: its rows and their size.
  std::vector<BYTE> LastPage(LONG* width, LONG* height, LONG* stride) const {
    const BYTE* bits = last_page_(width, height, stride);
    if (!bits) return {};
    return std::vector<BYTE>(bits, bits + static_cast<std::size_t>(*stride) * static_cast<std::size_t>(*height));
  }

 private:
  HMODULE module_ = nullptr;
  tgd::LogFunction log_ = nullptr;
  tgd::ClearLogFunction clear_ = nullptr;
  tgd::LastPageFunction last_page_ = nullptr;
};

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines with every CRC written as "*", for order checks that do not
// depend on pixels.
inline std::vector<std::string> WithoutCrcs(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  static const std::regex crc("crc=[0-9a-f]{8}");
  for (const std::string& line : lines) out.push_back(std::regex_replace(line, crc, "crc=*"));
  return out;
}

// The lines that name a finished page, CRC and all.
inline std::vector<std::string> PageLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  static const std::regex page(".* page [0-9]+ crc=[0-9a-f]{8}$");
  for (const std::string& line : lines) {
    if (std::regex_match(line, page)) out.push_back(line.substr(line.find(" page ")));
  }
  return out;
}

inline platform::gdi::Bitmap RandomBitmap(std::mt19937& random, ULONG format, LONG width, LONG height) {
  std::vector<COLORREF> palette;
  if (format == BMF_1BPP) palette = {RGB(0, 0, 0), RGB(255, 255, 255)};
  if (format == BMF_8BPP) {
    for (int i = 0; i < 256; ++i) palette.push_back(RGB(static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 40));
  }
  auto image = platform::gdi::Bitmap::Blank(format, width, height, palette);
  for (auto& b : image.bits) b = static_cast<BYTE>(random());
  return image;
}

}  // namespace gdi_test
