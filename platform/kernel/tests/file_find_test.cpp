#include "platform/kernel/file_find.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/file_io.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

constexpr DWORD kSentinel = 0xDEADBEEF;

std::u16string W(const std::filesystem::path& path) { return FromPath(path); }

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Every name a search lists, in its order; empty with the last error kept when
// FindFirstFileW fails.
std::vector<std::u16string> ListNames(const std::u16string& request) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(request.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.emplace_back(WideView(data.cFileName));
  } while (FindNextFileW(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));
  return names;
}

std::string Joined(const std::vector<std::u16string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : " ") + Utf16ToUtf8(name);
  return out;
}

struct PatternCase {
  std::u16string_view pattern;
  const char* names;  // the listing, space separated, in the order Windows gives
};

TEST(FindFirstFile, MatchesPatternsAsWindowsDoes) {
  constexpr PatternCase kCases[] = {
      {u"*", ". .. a.log B.LOG data1.bin data22.bin readme readme.txt sub x.log.bak"},
      {u"*.*", ". .. a.log B.LOG data1.bin data22.bin readme readme.txt sub x.log.bak"},
      {u"*.LOG", "a.log B.LOG"},
      {u"*.log", "a.log B.LOG"},
      {u"readme.*", "readme readme.txt"},
      {u"README", "readme"},
      {u"data?.bin", "data1.bin"},
      {u"data??.bin", "data1.bin data22.bin"},
      {u"*.", ". .. readme sub"},
      {u"?.log", "a.log B.LOG"},
      {u"*log*", "a.log B.LOG x.log.bak"},
      {u"sub", "sub"},
  };
  testing::TempMachineRoot root;
  const auto folder = root.path() / "logs";
  std::filesystem::create_directories(folder / "sub");
  for (const char* name : {"a.log", "B.LOG", "readme", "readme.txt", "x.log.bak", "data1.bin", "data22.bin"}) {
    WriteText(folder / name, "x");
  }
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.pattern));
    EXPECT_EQ(Joined(ListNames(W(folder) + u"/" + std::u16string(c.pattern))), c.names);
  }
}

TEST(FindPattern, MatchesNamesByWindowsRules) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view name;
    bool matches;
  };
  constexpr Case kCases[] = {
      {u"*.*", u"noextension", true},   {u"*.*", u"", true},          {u"*", u"a.b.c", true},
      {u"*.txt", u"a.txt.bak", false},  {u"*.txt", u"a.b.TXT", true}, {u"a?c", u"abc", true},
      {u"a?c", u"ac", false},           {u"a??", u"a", true},         {u"a?", u"a.", false},
      {u"*.", u"a.b", false},           {u"*.", u"ab", true},         {u"x.*", u"x", true},
      {u"x.*", u"xy", false},           {u"*a*b", u"aXbYb", true},    {u"a.b", u"A.B", true},
      {u"[ab]", u"a", false},           {u"[ab]", u"[AB]", true},     {u"?", u"", true},
      {u"\u00e9*", u"\u00e9t\u00e9", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(std::u16string(c.pattern) + u" ~ " + std::u16string(c.name)));
    EXPECT_EQ(MatchesFindPattern(c.pattern, c.name), c.matches);
  }
}

TEST(FindFirstFile, FillsTheRecordOfEachEntry) {
  testing::TempMachineRoot root;
  const auto file = root.path() / "page.tif";
  WriteText(file, "12345");
  struct timespec times[2] = {{1600000000, 0}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  const auto locked = root.path() / "locked.tif";
  WriteText(locked, "");
  ::chmod(locked.c_str(), 0444);
  // A sparse file past 4 GiB shows the high part of the size.
  const auto big = root.path() / "big.tif";
  {
    WriteText(big, "");
    std::filesystem::resize_file(big, 0x100000003ull);
  }
  std::filesystem::create_directory(root.path() / "folder.tif");

  WIN32_FIND_DATAW data;
  std::memset(&data, 0xAB, sizeof(data));
  HANDLE search = FindFirstFileW(W(file).c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string_view(data.cFileName), u"page.tif");
  EXPECT_EQ(data.cAlternateFileName[0], 0);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwReserved0, 0u);
  const ULONGLONG write = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                          data.ftLastWriteTime.dwLowDateTime;
  EXPECT_EQ(write, 116444736000000000ull + 1700000000ull * 10000000);
  SetLastError(kSentinel);
  EXPECT_FALSE(FindNextFileW(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_FALSE(FindNextFileW(search, &data)) << "the end stays the end";
  EXPECT_TRUE(FindClose(search));

  struct Expected {
    const char* name;
    DWORD attributes;
    DWORD size_high;
    DWORD size_low;
  };
  constexpr Expected kEntries[] = {
      {"big.tif", FILE_ATTRIBUTE_NORMAL, 1, 3},
      {"folder.tif", FILE_ATTRIBUTE_DIRECTORY, 0, 0},
      {"locked.tif", FILE_ATTRIBUTE_READONLY, 0, 0},
      {"page.tif", FILE_ATTRIBUTE_NORMAL, 0, 5},
  };
  search = FindFirstFileW((W(root.path()) + u"/*.TIF").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  for (const auto& entry : kEntries) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(Utf16ToUtf8(WideView(data.cFileName)), entry.name);
    EXPECT_EQ(data.dwFileAttributes, entry.attributes);
    EXPECT_EQ(data.nFileSizeHigh, entry.size_high);
    EXPECT_EQ(data.nFileSizeLow, entry.size_low);
    bool more = FindNextFileW(search, &data);
    EXPECT_EQ(more, &entry != &kEntries[std::size(kEntries) - 1]);
  }
  EXPECT_TRUE(FindClose(search));
}

TEST(FindFirstFile, ReportsWhyNothingIsFound) {
  testing::TempMachineRoot root;
  WriteText(root.path() / "file", "x");
  struct Case {
    const char* name;
    std::u16string request;
    DWORD last_error;
  };
  const Case kCases[] = {
      {"no match", W(root.path()) + u"/*.none", ERROR_FILE_NOT_FOUND},
      {"missing file", W(root.path()) + u"/absent", ERROR_FILE_NOT_FOUND},
      {"folder only", W(root.path()) + u"/", ERROR_FILE_NOT_FOUND},
      {"missing folder", W(root.path()) + u"/absent/*", ERROR_PATH_NOT_FOUND},
      {"file as folder", W(root.path()) + u"/file/*", ERROR_PATH_NOT_FOUND},
      {"wildcard in a folder", W(root.path()) + u"/f*/x", ERROR_INVALID_NAME},
      {"empty", u"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WIN32_FIND_DATAW data;
    SetLastError(kSentinel);
    EXPECT_EQ(FindFirstFileW(c.request.c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.last_error);
  }
  WIN32_FIND_DATAW data;
  EXPECT_EQ(FindFirstFileW(nullptr, &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(kSentinel);
  EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x12345678)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FindFirstFile, TakesTheNamesWhenItStarts) {
  testing::TempMachineRoot root;
  WriteText(root.path() / "a.log", "x");
  WriteText(root.path() / "b.log", "x");
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW((W(root.path()) + u"/*.log").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string_view(data.cFileName), u"a.log");
  // Deleting while listing, as log clean-up does, neither skips nor repeats.
  ASSERT_TRUE(DeleteFileW((W(root.path()) + u"/a.log").c_str()));
  WriteText(root.path() / "c.log", "x");
  ASSERT_TRUE(FindNextFileW(search, &data));
  EXPECT_EQ(std::u16string_view(data.cFileName), u"b.log");
  EXPECT_FALSE(FindNextFileW(search, &data));
  EXPECT_TRUE(FindClose(search));
  SetLastError(kSentinel);
  EXPECT_FALSE(FindNextFileW(search, &data)) << "a closed search is gone";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace platform
