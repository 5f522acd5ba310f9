#include "platform/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/kernel/handle.h"
#include "temp_machine_root.h"

extern char** environ;

namespace platform {
namespace {

using Bytes = std::vector<BYTE>;

constexpr LONG Code(DWORD error) { return static_cast<LONG>(error); }
constexpr LONG kOk = Code(ERROR_SUCCESS);

// An open key, closed when the test is done with it.
class Key {
 public:
  Key() = default;
  ~Key() { Close(); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  HKEY* out() {
    Close();
    return &handle_;
  }
  operator HKEY() const { return handle_; }
  HKEY release() { return std::exchange(handle_, nullptr); }
  void Close() {
    if (handle_) RegCloseKey(handle_);
    handle_ = nullptr;
  }

 private:
  HKEY handle_ = nullptr;
};

LONG Create(HKEY parent, const char16_t* path, Key& key, REGSAM access = KEY_ALL_ACCESS,
            DWORD* disposition = nullptr) {
  return RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.out(),
                         disposition);
}

LONG Open(HKEY parent, const char16_t* path, Key& key, REGSAM access = KEY_ALL_ACCESS) {
  return RegOpenKeyExW(parent, path, 0, access, key.out());
}

Bytes TextBytes(std::u16string_view text, bool terminated) {
  Bytes bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  if (terminated) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

Bytes LittleEndian(std::uint64_t value, int size) {
  Bytes bytes;
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
  return bytes;
}

LONG SetValue(HKEY key, const char16_t* name, DWORD type, const Bytes& data) {
  return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

LONG SetString(HKEY key, const char16_t* name, std::u16string_view text) {
  return SetValue(key, name, REG_SZ, TextBytes(text, true));
}

LONG SetDword(HKEY key, const char16_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

struct Value {
  DWORD type = 0;
  Bytes data;
};

// Reads a value with the two-call protocol; nullopt when either call fails.
std::optional<Value> ReadValue(HKEY key, const char16_t* name) {
  Value value;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) != kOk) return std::nullopt;
  value.data.resize(size);
  if (size == 0) return value;
  if (RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &size) != kOk) return std::nullopt;
  value.data.resize(size);
  return value;
}

std::optional<DWORD> ReadDword(HKEY key, const char16_t* name) {
  auto value = ReadValue(key, name);
  if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
  DWORD result;
  std::memcpy(&result, value->data.data(), 4);
  return result;
}

std::vector<std::u16string> SubkeyNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD size = 256;
    if (RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != kOk) break;
    names.emplace_back(name, size);
  }
  return names;
}

DWORD SubkeyCount(HKEY key) {
  DWORD subkeys = 0xFFFF;
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            kOk);
  return subkeys;
}

DWORD ValueCount(HKEY key) {
  DWORD values = 0xFFFF;
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            kOk);
  return values;
}

// ---------------------------------------------------------------------------
// Keys.

TEST(Registry, CreateKeyMakesMissingKeysAndReportsDisposition) {
  testing::TempMachineRoot root;
  Key settings;
  DWORD disposition = 0;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Norvane\\Fax\\Settings", settings, KEY_ALL_ACCESS, &disposition),
            kOk);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_TRUE(std::filesystem::exists(root.path() / "registry.db"));

  for (const char16_t* path : {u"Software", u"Software\\Norvane", u"Software\\Norvane\\Fax"}) {
    Key key;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, path, key, KEY_READ), kOk) << Utf16ToUtf8(path);
  }

  // The same key again, by another case and relative to another handle.
  Key norvane, again;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\norvane", norvane), kOk);
  disposition = 0;
  ASSERT_EQ(Create(norvane, u"fax\\SETTINGS", again, KEY_ALL_ACCESS, &disposition), kOk);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  ASSERT_EQ(SetDword(settings, u"Resolution", 200), kOk);
  EXPECT_EQ(ReadDword(again, u"Resolution"), 200u);

  // An empty subkey opens the handle's own key anew.
  Key same;
  ASSERT_EQ(Create(again, u"", same, KEY_READ, &disposition), kOk);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_NE(static_cast<HKEY>(same), static_cast<HKEY>(again));
  EXPECT_EQ(ReadDword(same, u"Resolution"), 200u);
}

TEST(Registry, OpenKeyAnswersMissingKeysAndBadArguments) {
  testing::TempMachineRoot root;
  HKEY result = reinterpret_cast<HKEY>(0x1234);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Missing", 0, KEY_READ, &result),
            Code(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(result, nullptr);

  // A predefined key opened with no subkey is handed back as it is.
  for (HKEY predefined : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS, HKEY_CLASSES_ROOT}) {
    for (const char16_t* empty : {static_cast<const char16_t*>(nullptr), u""}) {
      result = nullptr;
      EXPECT_EQ(RegOpenKeyExW(predefined, empty, 0, KEY_READ, &result), kOk);
      EXPECT_EQ(result, predefined);
    }
  }

  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, nullptr), Code(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0x4, KEY_READ, &result), Code(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegOpenKeyExW(nullptr, u"Software", 0, KEY_READ, &result), Code(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x1000), u"Software", 0, KEY_READ, &result),
            Code(ERROR_INVALID_HANDLE));
}

TEST(Registry, KeyPathsFollowWindowsRules) {
  struct Case {
    const char* label;
    std::u16string path;
    DWORD expected;
    const char16_t* opens_as;  // on success: the key that exists afterwards
  };
  const Case cases[] = {
      {"plain", u"a\\b", ERROR_SUCCESS, u"a\\b"},
      {"one trailing backslash is ignored", u"a\\b\\", ERROR_SUCCESS, u"a\\b"},
      {"leading backslash", u"\\a\\b", ERROR_BAD_PATHNAME, nullptr},
      {"lone backslash", u"\\", ERROR_BAD_PATHNAME, nullptr},
      {"empty component", u"a\\\\b", ERROR_INVALID_PARAMETER, nullptr},
      {"two trailing backslashes", u"a\\b\\\\", ERROR_INVALID_PARAMETER, nullptr},
      {"255 characters", std::u16string(255, u'k'), ERROR_SUCCESS, nullptr},
      {"256 characters", u"a\\" + std::u16string(256, u'k'), ERROR_INVALID_PARAMETER, nullptr},
  };
  testing::TempMachineRoot root;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Key parent, key;
    std::u16string parent_path = u"Software\\Case" + Utf8ToUtf16(std::to_string(index++));
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, parent_path.c_str(), parent), kOk);
    EXPECT_EQ(Create(parent, c.path.c_str(), key), Code(c.expected));
    if (c.expected == ERROR_SUCCESS) {
      Key opened;
      EXPECT_EQ(Open(parent, c.opens_as ? c.opens_as : c.path.c_str(), opened), kOk);
    } else {
      EXPECT_EQ(static_cast<HKEY>(key), nullptr);
      EXPECT_EQ(SubkeyCount(parent), 0u) << "a refused path makes no key on the way";
      Key opened;
      EXPECT_EQ(Open(parent, c.path.c_str(), opened), Code(c.expected));
    }
  }
}

TEST(Registry, CreateKeyChecksItsArguments) {
  testing::TempMachineRoot root;
  Key key;
  struct Case {
    const char* label;
    const char16_t* path;
    DWORD options;
    DWORD expected;
  };
  const Case cases[] = {
      {"null subkey", nullptr, REG_OPTION_NON_VOLATILE, ERROR_INVALID_PARAMETER},
      {"volatile keys are not kept", u"Software\\V", REG_OPTION_VOLATILE, ERROR_NOT_SUPPORTED},
      {"unknown option", u"Software\\V", 0x100, ERROR_INVALID_PARAMETER},
      {"open-link option", u"Software\\V", REG_OPTION_OPEN_LINK, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, c.path, 0, nullptr, c.options, KEY_READ, nullptr, key.out(),
                              nullptr),
              Code(c.expected));
  }
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, nullptr, 0, KEY_READ, nullptr, nullptr, nullptr),
            Code(ERROR_INVALID_PARAMETER));
}

// ---------------------------------------------------------------------------
// Values.

TEST(Registry, ValuesKeepTheirTypeAndExactBytesThroughTheTwoCallProtocol) {
  struct Case {
    const char* label;
    DWORD type;
    Bytes data;
  };
  const Case cases[] = {
      {"REG_SZ with terminator", REG_SZ, TextBytes(u"Fax", true)},
      {"REG_SZ without terminator", REG_SZ, TextBytes(u"Fax", false)},
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, TextBytes(u"%TEMP%\\fax", true)},
      {"REG_MULTI_SZ", REG_MULTI_SZ, TextBytes(std::u16string_view(u"a\0bc\0\0", 6), false)},
      {"REG_BINARY with embedded zeros", REG_BINARY, Bytes{0, 1, 0, 0, 2, 0, 0}},
      {"REG_DWORD", REG_DWORD, LittleEndian(0x12345678, 4)},
      {"REG_QWORD", REG_QWORD, LittleEndian(0x0123456789ABCDEFull, 8)},
      {"REG_NONE, empty", REG_NONE, Bytes{}},
      {"REG_BINARY, empty", REG_BINARY, Bytes{}},
      {"a type Windows does not name", 0x4242, Bytes{9, 8, 7}},
  };
  testing::TempMachineRoot root;
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Values", key), kOk);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::u16string name = Utf8ToUtf16(c.label);
    ASSERT_EQ(SetValue(key, name.c_str(), c.type, c.data), kOk);
    const auto size = static_cast<DWORD>(c.data.size());

    // First call: no buffer, the size and the type.
    DWORD type = 0xFFFF, needed = 12345;
    EXPECT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &needed), kOk);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(needed, size);
    // Neither size nor buffer: only whether the value is there.
    EXPECT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr), kOk);

    // Too small a buffer: ERROR_MORE_DATA with the size needed.
    if (size > 0) {
      Bytes small(size - 1);
      DWORD small_size = size - 1;
      type = 0;
      EXPECT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, &type, small.data(), &small_size),
                Code(ERROR_MORE_DATA));
      EXPECT_EQ(small_size, size);
      EXPECT_EQ(type, c.type);
    }

    // A larger buffer gets exactly the bytes written: nothing is appended.
    Bytes buffer(size + 4, 0xCC);
    DWORD buffer_size = static_cast<DWORD>(buffer.size());
    EXPECT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, &type, buffer.data(), &buffer_size), kOk);
    EXPECT_EQ(buffer_size, size);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + size), c.data);
    EXPECT_EQ(Bytes(buffer.begin() + size, buffer.end()), Bytes(4, 0xCC));
  }
}

TEST(Registry, DefaultValueIsTheValueWithNoName) {
  testing::TempMachineRoot root;
  Key key;
  ASSERT_EQ(Create(HKEY_CLASSES_ROOT, u".fax", key), kOk);
  ASSERT_EQ(SetString(key, nullptr, u"Norvane.Fax"), kOk);
  auto by_null = ReadValue(key, nullptr);
  auto by_empty = ReadValue(key, u"");
  ASSERT_TRUE(by_null && by_empty);
  EXPECT_EQ(by_null->data, TextBytes(u"Norvane.Fax", true));
  EXPECT_EQ(by_empty->data, by_null->data);

  ASSERT_EQ(RegDeleteValueW(key, u""), kOk);
  EXPECT_FALSE(ReadValue(key, nullptr)) << "a key has no default value unless one is written";
}

TEST(Registry, NamesMatchWithoutCaseAndKeepTheCaseFirstWritten) {
  testing::TempMachineRoot root;
  Key parent, first, second;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Case", parent), kOk);
  ASSERT_EQ(Create(parent, u"MixedCase", first), kOk);
  DWORD disposition = 0;
  ASSERT_EQ(Create(parent, u"MIXEDCASE", second, KEY_ALL_ACCESS, &disposition), kOk);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(SubkeyNames(parent), std::vector<std::u16string>{u"MixedCase"});

  ASSERT_EQ(SetDword(first, u"PageCount", 1), kOk);
  ASSERT_EQ(SetDword(second, u"PAGECOUNT", 2), kOk);
  EXPECT_EQ(ReadDword(first, u"pagecount"), 2u);
  EXPECT_EQ(ValueCount(first), 1u);
  WCHAR name[32];
  DWORD name_size = 32;
  ASSERT_EQ(RegEnumValueW(first, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr), kOk);
  EXPECT_EQ(std::u16string(name, name_size), u"PageCount");

  // Letters beyond ASCII are kept as written; the ASCII ones among them still fold.
  Key accented, found;
  ASSERT_EQ(Create(parent, u"\u00e9t\u00e9 \U0001F4E0", accented), kOk);
  EXPECT_EQ(Open(parent, u"\u00e9T\u00e9 \U0001F4E0", found), kOk);
  EXPECT_EQ(SubkeyNames(parent), (std::vector<std::u16string>{u"MixedCase", u"\u00e9t\u00e9 \U0001F4E0"}));
}

TEST(Registry, ValueCallsCheckArgumentsAndAccess) {
  testing::TempMachineRoot root;
  Key full, read_only, write_only, query_only, generic_read, generic_write;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Access", full), kOk);
  ASSERT_EQ(SetDword(full, u"Present", 1), kOk);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Access", read_only, KEY_READ), kOk);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Access", write_only, KEY_WRITE), kOk);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Access", query_only, KEY_QUERY_VALUE), kOk);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Access", generic_read, 0x80000000u), kOk);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Access", generic_write, 0x40000000u), kOk);

  DWORD value = 7;
  DWORD size = sizeof(value);
  const BYTE* data = reinterpret_cast<const BYTE*>(&value);
  DWORD reserved = 0;
  const std::u16string too_long_name(16384, u'v');
  Key made;

  struct Case {
    const char* label;
    std::function<LONG()> call;
    DWORD expected;
  };
  const Case cases[] = {
      {"missing value", [&] { return RegQueryValueExW(full, u"Missing", nullptr, nullptr, nullptr, &size); },
       ERROR_FILE_NOT_FOUND},
      {"reserved pointer", [&] { return RegQueryValueExW(full, u"Present", &reserved, nullptr, nullptr, &size); },
       ERROR_INVALID_PARAMETER},
      {"buffer without size",
       [&] { return RegQueryValueExW(full, u"Present", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), nullptr); },
       ERROR_INVALID_PARAMETER},
      {"no data but a size", [&] { return RegSetValueExW(full, u"V", 0, REG_DWORD, nullptr, 4); }, ERROR_NOACCESS},
      {"no data and no size", [&] { return RegSetValueExW(full, u"Empty", 0, REG_BINARY, nullptr, 0); },
       ERROR_SUCCESS},
      {"value name too long", [&] { return RegSetValueExW(full, too_long_name.c_str(), 0, REG_DWORD, data, 4); },
       ERROR_INVALID_PARAMETER},
      {"value name at the limit",
       [&] { return RegSetValueExW(full, too_long_name.substr(1).c_str(), 0, REG_DWORD, data, 4); }, ERROR_SUCCESS},
      {"delete missing value", [&] { return RegDeleteValueW(full, u"Missing"); }, ERROR_FILE_NOT_FOUND},
      {"set through a read-only handle", [&] { return RegSetValueExW(read_only, u"V", 0, REG_DWORD, data, 4); },
       ERROR_ACCESS_DENIED},
      {"delete through a read-only handle", [&] { return RegDeleteValueW(read_only, u"Present"); },
       ERROR_ACCESS_DENIED},
      {"read through a write-only handle",
       [&] { return RegQueryValueExW(write_only, u"Present", nullptr, nullptr, nullptr, &size); },
       ERROR_ACCESS_DENIED},
      {"set through a write-only handle", [&] { return RegSetValueExW(write_only, u"W", 0, REG_DWORD, data, 4); },
       ERROR_SUCCESS},
      {"enumerate subkeys without the right",
       [&] {
         WCHAR name[8];
         DWORD name_size = 8;
         return RegEnumKeyExW(query_only, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr);
       },
       ERROR_ACCESS_DENIED},
      {"GENERIC_READ reads",
       [&] { return RegQueryValueExW(generic_read, u"Present", nullptr, nullptr, nullptr, &size); }, ERROR_SUCCESS},
      {"GENERIC_READ does not write", [&] { return RegSetValueExW(generic_read, u"V", 0, REG_DWORD, data, 4); },
       ERROR_ACCESS_DENIED},
      {"GENERIC_WRITE writes", [&] { return RegSetValueExW(generic_write, u"G", 0, REG_DWORD, data, 4); },
       ERROR_SUCCESS},
      // Windows checks subkey creation against the key, not the handle's access.
      {"create a subkey through a read-only handle", [&] { return Create(read_only, u"Sub", made, KEY_READ); },
       ERROR_SUCCESS},
      {"delete tree through a read-only handle", [&] { return RegDeleteTreeW(read_only, u"Sub"); },
       ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    size = sizeof(value);
    // The registry answers through its result; the thread's last error stays the caller's.
    SetLastError(0xABCD);
    EXPECT_EQ(c.call(), Code(c.expected));
    EXPECT_EQ(GetLastError(), 0xABCDu);
  }
}

TEST(Registry, ValuesAreLimitedInSize) {
  testing::TempMachineRoot root;
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Big", key), kOk);
  Bytes big((16u << 20) + 1, 0x5A);
  EXPECT_EQ(RegSetValueExW(key, u"TooBig", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size())),
            Code(ERROR_INVALID_PARAMETER));
  big.pop_back();
  ASSERT_EQ(RegSetValueExW(key, u"Largest", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size())), kOk);
  auto read = ReadValue(key, u"Largest");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->data, big);
}

// ---------------------------------------------------------------------------
// Enumeration.

TEST(Registry, EnumeratesSubkeysInCaseInsensitiveNameOrder) {
  testing::TempMachineRoot root;
  Key parent;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Enum", parent), kOk);
  for (const char16_t* name : {u"beta", u"_under", u"Zulu", u"Alpha", u"[bracket", u"GAMMA", u"alpha2"}) {
    Key key;
    ASSERT_EQ(Create(parent, name, key), kOk);
  }
  // Upper-cased order, as Windows sorts: '[' and '_' come after 'Z'.
  const std::vector<std::u16string> expected = {u"Alpha", u"alpha2", u"beta",    u"GAMMA",
                                                u"Zulu",  u"[bracket", u"_under"};

  for (DWORD index = 0; index < expected.size(); ++index) {
    const std::u16string& name = expected[index];
    SCOPED_TRACE(Utf16ToUtf8(name));
    const auto length = static_cast<DWORD>(name.size());

    // Room for the characters but not the terminator.
    std::vector<WCHAR> buffer(length + 8, u'#');
    DWORD size = length;
    EXPECT_EQ(RegEnumKeyExW(parent, index, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr),
              Code(ERROR_MORE_DATA));
    EXPECT_EQ(size, length) << "a name that does not fit leaves the size as it was";
    EXPECT_EQ(buffer[0], u'#') << "and writes nothing";

    size = length + 1;
    FILETIME written{};
    EXPECT_EQ(RegEnumKeyExW(parent, index, buffer.data(), &size, nullptr, nullptr, nullptr, &written), kOk);
    EXPECT_EQ(size, length);
    EXPECT_EQ(std::u16string(buffer.data(), size), name);
    EXPECT_EQ(buffer[length], u'\0');
    EXPECT_NE(written.dwHighDateTime, 0u);
  }
  WCHAR name[32];
  DWORD size = 32;
  EXPECT_EQ(RegEnumKeyExW(parent, static_cast<DWORD>(expected.size()), name, &size, nullptr, nullptr, nullptr,
                          nullptr),
            Code(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(RegEnumKeyExW(parent, 0xFFFFFFFFu, name, &size, nullptr, nullptr, nullptr, nullptr),
            Code(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(RegEnumKeyExW(parent, 0, nullptr, &size, nullptr, nullptr, nullptr, nullptr),
            Code(ERROR_INVALID_PARAMETER));

  // A new key takes its place in the order; the others keep theirs.
  Key delta;
  ASSERT_EQ(Create(parent, u"delta", delta), kOk);
  std::vector<std::u16string> with_delta = expected;
  with_delta.insert(with_delta.begin() + 3, u"delta");
  EXPECT_EQ(SubkeyNames(parent), with_delta);
}

TEST(Registry, EnumeratesValuesInTheOrderWritten) {
  testing::TempMachineRoot root;
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\EnumValues", key), kOk);
  ASSERT_EQ(SetString(key, u"Zeta", u"last letter"), kOk);
  ASSERT_EQ(SetValue(key, u"alpha", REG_BINARY, Bytes{0, 0, 7}), kOk);
  ASSERT_EQ(SetDword(key, u"Mid", 5), kOk);
  ASSERT_EQ(SetString(key, u"zeta", u"rewritten"), kOk);  // keeps its place and its name

  struct Expected {
    const char16_t* name;
    DWORD type;
    Bytes data;
  };
  const Expected expected[] = {
      {u"Zeta", REG_SZ, TextBytes(u"rewritten", true)},
      {u"alpha", REG_BINARY, Bytes{0, 0, 7}},
      {u"Mid", REG_DWORD, LittleEndian(5, 4)},
  };
  for (DWORD index = 0; index < std::size(expected); ++index) {
    const Expected& e = expected[index];
    SCOPED_TRACE(Utf16ToUtf8(e.name));
    const auto length = static_cast<DWORD>(WideLength(e.name));
    const auto bytes = static_cast<DWORD>(e.data.size());
    WCHAR name[64];
    BYTE data[64];
    DWORD type = 0;

    // Short name buffer.
    DWORD name_size = length;
    DWORD data_size = sizeof(data);
    EXPECT_EQ(RegEnumValueW(key, index, name, &name_size, nullptr, &type, data, &data_size), Code(ERROR_MORE_DATA));
    EXPECT_EQ(name_size, length);

    // Size only.
    name_size = 64;
    data_size = 0;
    EXPECT_EQ(RegEnumValueW(key, index, name, &name_size, nullptr, &type, nullptr, &data_size), kOk);
    EXPECT_EQ(data_size, bytes);
    EXPECT_EQ(type, e.type);

    // Short data buffer: the name still comes back, with the size needed.
    name_size = 64;
    data_size = bytes - 1;
    EXPECT_EQ(RegEnumValueW(key, index, name, &name_size, nullptr, &type, data, &data_size), Code(ERROR_MORE_DATA));
    EXPECT_EQ(data_size, bytes);
    EXPECT_EQ(std::u16string(name, name_size), e.name);

    // Everything.
    name_size = 64;
    data_size = sizeof(data);
    EXPECT_EQ(RegEnumValueW(key, index, name, &name_size, nullptr, &type, data, &data_size), kOk);
    EXPECT_EQ(std::u16string(name, name_size), e.name);
    EXPECT_EQ(Bytes(data, data + data_size), e.data);
  }
  WCHAR name[8];
  DWORD name_size = 8;
  EXPECT_EQ(RegEnumValueW(key, 3, name, &name_size, nullptr, nullptr, nullptr, nullptr), Code(ERROR_NO_MORE_ITEMS));

  // Deleting a value closes the gap.
  ASSERT_EQ(RegDeleteValueW(key, u"ALPHA"), kOk);
  name_size = 8;
  ASSERT_EQ(RegEnumValueW(key, 1, name, &name_size, nullptr, nullptr, nullptr, nullptr), kOk);
  EXPECT_EQ(std::u16string(name, name_size), u"Mid");
}

TEST(Registry, QueryInfoKeyCountsAndMeasuresTheLongest) {
  testing::TempMachineRoot root;
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Info", key), kOk);
  for (const char16_t* name : {u"ab", u"abcdefg", u"abc"}) {
    Key sub;
    ASSERT_EQ(Create(key, name, sub), kOk);
  }
  ASSERT_EQ(SetValue(key, u"LongestName", REG_BINARY, Bytes(3)), kOk);
  ASSERT_EQ(SetValue(key, u"Big", REG_BINARY, Bytes(100)), kOk);

  DWORD subkeys = 0, max_subkey = 0, max_class = 9, values = 0, max_value_name = 0, max_value = 0;
  DWORD class_size = 16;
  WCHAR class_name[16] = {u'x'};
  FILETIME written{};
  ASSERT_EQ(RegQueryInfoKeyW(key, class_name, &class_size, nullptr, &subkeys, &max_subkey, &max_class, &values,
                             &max_value_name, &max_value, nullptr, &written),
            kOk);
  EXPECT_EQ(subkeys, 3u);
  EXPECT_EQ(max_subkey, 7u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(max_value_name, 11u);
  EXPECT_EQ(max_value, 100u);
  EXPECT_EQ(max_class, 0u);
  EXPECT_EQ(class_size, 0u);
  EXPECT_EQ(class_name[0], u'\0');
  EXPECT_NE(written.dwHighDateTime, 0u);
}

// ---------------------------------------------------------------------------
// Deleting keys.

TEST(Registry, DeleteKeyRefusesKeysWithSubkeysAndTheRoots) {
  testing::TempMachineRoot root;
  Key base, child, read_only;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Delete", base), kOk);
  ASSERT_EQ(Create(base, u"Parent\\Child", child), kOk);
  ASSERT_EQ(SetDword(child, u"Value", 1), kOk);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Delete", read_only, KEY_READ), kOk);

  struct Case {
    const char* label;
    HKEY key;
    const char16_t* subkey;
    DWORD expected;
  };
  const Case cases[] = {
      {"a key with subkeys", base, u"Parent", ERROR_ACCESS_DENIED},
      {"a missing key", base, u"Missing", ERROR_FILE_NOT_FOUND},
      {"null subkey", base, nullptr, ERROR_INVALID_PARAMETER},
      {"HKEY_LOCAL_MACHINE itself", HKEY_LOCAL_MACHINE, u"", ERROR_ACCESS_DENIED},
      {"HKEY_CURRENT_USER itself", HKEY_CURRENT_USER, u"", ERROR_ACCESS_DENIED},
      {"an unknown handle", reinterpret_cast<HKEY>(0x1000), u"Parent", ERROR_INVALID_HANDLE},
      // The handle's own access does not matter to deletion, as on Windows.
      {"a leaf, through a read-only handle", read_only, u"Parent\\Child", ERROR_SUCCESS},
      {"the parent, once empty", base, u"PARENT", ERROR_SUCCESS},
      {"the parent again", base, u"Parent", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(RegDeleteKeyW(c.key, c.subkey), Code(c.expected));
  }

  // A deleted key takes its values with it.
  Key again;
  DWORD disposition = 0;
  ASSERT_EQ(Create(base, u"Parent\\Child", again, KEY_ALL_ACCESS, &disposition), kOk);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_EQ(ValueCount(again), 0u);

  // A key may delete itself through its own handle.
  EXPECT_EQ(RegDeleteKeyW(again, u""), kOk);
  EXPECT_EQ(SubkeyCount(base), 1u);
}

TEST(Registry, DeleteTreeRemovesAKeyAndEverythingBelowIt) {
  testing::TempMachineRoot root;
  Key base;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Tree", base), kOk);
  for (const char16_t* path : {u"T\\A\\B\\C", u"T\\A\\B2", u"T\\D", u"Keep"}) {
    Key key;
    ASSERT_EQ(Create(base, path, key), kOk);
    ASSERT_EQ(SetDword(key, u"Here", 1), kOk);
  }
  Key t;
  ASSERT_EQ(Open(base, u"T", t), kOk);
  ASSERT_EQ(SetDword(t, u"OnT", 1), kOk);

  // One branch goes; its siblings and parent stay.
  ASSERT_EQ(RegDeleteTreeW(base, u"t\\a"), kOk);
  EXPECT_EQ(SubkeyNames(t), std::vector<std::u16string>{u"D"});
  EXPECT_EQ(ReadDword(t, u"OnT"), 1u);
  EXPECT_EQ(RegDeleteTreeW(base, u"T\\A"), Code(ERROR_FILE_NOT_FOUND));

  // With no subkey, the handle's key is emptied but stays.
  ASSERT_EQ(RegDeleteTreeW(t, nullptr), kOk);
  EXPECT_EQ(SubkeyCount(t), 0u);
  EXPECT_EQ(ValueCount(t), 0u);
  ASSERT_EQ(SetDword(t, u"StillUsable", 2), kOk);

  Key keep;
  ASSERT_EQ(Open(base, u"Keep", keep), kOk);
  EXPECT_EQ(ReadDword(keep, u"Here"), 1u);
  EXPECT_EQ(SubkeyNames(base), (std::vector<std::u16string>{u"Keep", u"T"}));
}

TEST(Registry, DeleteTreeNeedsItsRights) {
  testing::TempMachineRoot root;
  Key base, with_value, empty;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\TreeRights", base), kOk);
  ASSERT_EQ(Create(base, u"WithValue\\Sub", with_value), kOk);
  ASSERT_EQ(Create(base, u"Empty\\Sub", empty), kOk);
  Key parent_with_value;
  ASSERT_EQ(Open(base, u"WithValue", parent_with_value), kOk);
  ASSERT_EQ(SetDword(parent_with_value, u"V", 1), kOk);

  constexpr REGSAM kDelete = 0x00010000u;
  constexpr REGSAM kTreeRights = kDelete | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;
  struct Case {
    const char* label;
    const char16_t* key;
    REGSAM access;
    DWORD expected;
  };
  const Case cases[] = {
      {"KEY_READ lacks DELETE", u"Empty", KEY_READ, ERROR_ACCESS_DENIED},
      {"values need KEY_SET_VALUE too", u"WithValue", kTreeRights, ERROR_ACCESS_DENIED},
      {"a key with no values does not", u"Empty", kTreeRights, ERROR_SUCCESS},
      {"KEY_ALL_ACCESS has them all", u"WithValue", KEY_ALL_ACCESS, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Key key;
    ASSERT_EQ(Open(base, c.key, key, c.access), kOk);
    EXPECT_EQ(RegDeleteTreeW(key, nullptr), Code(c.expected));
  }
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u""), Code(ERROR_ACCESS_DENIED));
  Key software;
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software", software), kOk);
}

// ---------------------------------------------------------------------------
// Handles.

TEST(Registry, ClosedAndUnknownHandlesAreInvalid) {
  testing::TempMachineRoot root;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Handles", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            kOk);
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(key))) << "a key is not a kernel handle";
  EXPECT_EQ(RegCloseKey(key), kOk);
  EXPECT_EQ(RegCloseKey(key), Code(ERROR_INVALID_HANDLE));

  DWORD size = 0;
  for (HKEY bad : {key, static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(0x1000),
                   reinterpret_cast<HKEY>(PredefinedKeyValue(0x80000004u))}) {
    EXPECT_EQ(RegQueryValueExW(bad, u"V", nullptr, nullptr, nullptr, &size), Code(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegSetValueExW(bad, u"V", 0, REG_NONE, nullptr, 0), Code(ERROR_INVALID_HANDLE));
  }
  for (HKEY predefined : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS, HKEY_CLASSES_ROOT}) {
    EXPECT_EQ(RegCloseKey(predefined), kOk);
  }
  Key still;
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Handles", still), kOk) << "closing a predefined key keeps it";
}

TEST(Registry, PredefinedKeysHaveTheirWindowsValues) {
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT), static_cast<ULONG_PTR>(0xFFFFFFFF80000000ull));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_USER), static_cast<ULONG_PTR>(0xFFFFFFFF80000001ull));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_LOCAL_MACHINE), static_cast<ULONG_PTR>(0xFFFFFFFF80000002ull));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_USERS), static_cast<ULONG_PTR>(0xFFFFFFFF80000003ull));
}

TEST(Registry, KeyDeletedUnderAnOpenHandleAnswersKeyDeleted) {
  testing::TempMachineRoot root;
  Key doomed;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Doomed\\Sub", doomed), kOk);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Doomed", doomed), kOk);
  ASSERT_EQ(SetDword(doomed, u"V", 1), kOk);
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Doomed"), kOk);

  auto check_all = [&] {
    WCHAR name[16];
    DWORD size = 16, data_size = 4;
    DWORD value = 0;
    Key sub;
    struct Case {
      const char* label;
      std::function<LONG()> call;
    };
    const Case cases[] = {
        {"query", [&] { return RegQueryValueExW(doomed, u"V", nullptr, nullptr, nullptr, &data_size); }},
        {"set", [&] { return SetDword(doomed, u"V", 2); }},
        {"delete value", [&] { return RegDeleteValueW(doomed, u"V"); }},
        {"enumerate keys", [&] { return RegEnumKeyExW(doomed, 0, name, &size, nullptr, nullptr, nullptr, nullptr); }},
        {"enumerate values",
         [&] {
           return RegEnumValueW(doomed, 0, name, &size, nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                                &data_size);
         }},
        {"query info",
         [&] {
           return RegQueryInfoKeyW(doomed, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
         }},
        {"open subkey", [&] { return Open(doomed, u"Sub", sub); }},
        {"open itself", [&] { return Open(doomed, u"", sub); }},
        {"create subkey", [&] { return Create(doomed, u"New", sub); }},
        {"delete itself", [&] { return RegDeleteKeyW(doomed, u""); }},
        {"delete tree", [&] { return RegDeleteTreeW(doomed, nullptr); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      EXPECT_EQ(c.call(), Code(ERROR_KEY_DELETED));
    }
  };
  check_all();

  // A new key of the same name is another key: the old handle stays dead.
  Key reborn;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Doomed", reborn), kOk);
  check_all();
  EXPECT_EQ(RegCloseKey(doomed.release()), kOk);
}

// ---------------------------------------------------------------------------
// Roots, accounts and the machine root.

TEST(Registry, EachRootIsATreeOfItsOwn) {
  testing::TempMachineRoot root;
  struct Case {
    const char* label;
    HKEY root;
  };
  const Case cases[] = {
      {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {"HKEY_USERS", HKEY_USERS},
      {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
  };
  for (const Case& c : cases) {
    Key key;
    ASSERT_EQ(Create(c.root, u"Software\\RootTest", key), kOk);
    ASSERT_EQ(SetString(key, u"Root", Utf8ToUtf16(c.label)), kOk);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Key key;
    ASSERT_EQ(Open(c.root, u"Software\\RootTest", key, KEY_READ), kOk);
    auto value = ReadValue(key, u"Root");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, TextBytes(Utf8ToUtf16(c.label), true));
  }
}

TEST(Registry, CurrentUserIsTheAccountsHiveUnderUsers) {
  testing::TempMachineRoot root;
  struct Case {
    const char* label;
    bool system;
    std::u16string hive;
  };
  const Case cases[] = {
      {"system account", true, u"S-1-5-18"},
      {"POSIX user", false, PosixUserName()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetLocalSystemAccount(c.system);
    Key missing;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Norvane", missing), Code(ERROR_FILE_NOT_FOUND))
        << "the other account's keys are not visible";
    Key mine;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Norvane", mine), kOk);
    ASSERT_EQ(SetString(mine, u"Account", Utf8ToUtf16(c.label)), kOk);

    Key through_users;
    std::u16string path = c.hive + u"\\Software\\Norvane";
    ASSERT_EQ(Open(HKEY_USERS, path.c_str(), through_users, KEY_READ), kOk);
    auto value = ReadValue(through_users, u"Account");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, TextBytes(Utf8ToUtf16(c.label), true));
  }
  SetLocalSystemAccount(false);
  // Both hives stay under HKEY_USERS.
  auto hives = SubkeyNames(HKEY_USERS);
  EXPECT_NE(std::find(hives.begin(), hives.end(), u"S-1-5-18"), hives.end());
  EXPECT_NE(std::find(hives.begin(), hives.end(), PosixUserName()), hives.end());
}

TEST(Registry, FollowsTheMachineRootOfTheMoment) {
  testing::TempMachineRoot first;
  Key in_first;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Where", in_first), kOk);
  ASSERT_EQ(SetString(in_first, u"Root", u"first"), kOk);
  Key in_second;
  {
    testing::TempMachineRoot second;
    Key missing;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Where", missing), Code(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Where", in_second), kOk);
    ASSERT_EQ(SetString(in_second, u"Root", u"second"), kOk);
    EXPECT_TRUE(std::filesystem::exists(second.path() / "registry.db"));
    // A key opened under the first root stays in the first root's registry.
    auto value = ReadValue(in_first, u"Root");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, TextBytes(u"first", true));
  }
  Key back;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Where", back), kOk);
  auto value = ReadValue(back, u"Root");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->data, TextBytes(u"first", true));

  // The second root is gone, and its keys with it.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(in_second, u"Root", nullptr, nullptr, nullptr, &size), Code(ERROR_KEY_DELETED));
}

TEST(Registry, DatabaseIsInWriteAheadLogMode) {
  testing::TempMachineRoot root;
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Wal", key), kOk);
  // The SQLite header's file format bytes (offsets 18 and 19) are 2 in WAL mode.
  std::ifstream file(root.path() / "registry.db", std::ios::binary);
  char header[100] = {};
  ASSERT_TRUE(file.read(header, sizeof(header)));
  EXPECT_EQ(std::memcmp(header, "SQLite format 3", 16), 0);
  EXPECT_EQ(header[18], 2);
  EXPECT_EQ(header[19], 2);
}

TEST(Registry, RefusesADatabaseThatIsASymbolicLink) {
  testing::TempMachineRoot root;
  std::filesystem::path elsewhere = root.path() / "elsewhere.db";
  std::filesystem::create_symlink(elsewhere, root.path() / "registry.db");
  Key key;
  EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Link", key), Code(ERROR_CANTOPEN));
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

// ---------------------------------------------------------------------------
// Several writers: threads, and processes that run this binary again.

constexpr char kChildRole[] = "NORVANE_REGISTRY_CHILD";
constexpr int kSlots = 150;
constexpr DWORD kCrashBlobBytes = 1u << 20;

// Opens (or makes) Slot0..Slot<count-1> under Software\Race and writes a value
// named `writer` into each. Returns how many slots this writer made.
DWORD WriteSlots(const std::u16string& writer, int count) {
  DWORD made = 0;
  for (int i = 0; i < count; ++i) {
    std::u16string path = u"Software\\Race\\Slot" + Utf8ToUtf16(std::to_string(i));
    Key slot;
    DWORD disposition = 0;
    EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, path.c_str(), slot, KEY_ALL_ACCESS, &disposition), kOk);
    if (disposition == REG_CREATED_NEW_KEY) ++made;
    EXPECT_EQ(SetDword(slot, writer.c_str(), static_cast<DWORD>(i)), kOk);
  }
  return made;
}

// Every slot holds every writer's value.
void ExpectAllSlotsWritten(const std::vector<std::u16string>& writers, int count) {
  Key race;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Race", race, KEY_READ), kOk);
  for (int i = 0; i < count; ++i) {
    std::u16string path = u"Slot" + Utf8ToUtf16(std::to_string(i));
    Key slot;
    ASSERT_EQ(Open(race, path.c_str(), slot, KEY_READ), kOk);
    for (const auto& writer : writers) {
      EXPECT_EQ(ReadDword(slot, writer.c_str()), static_cast<DWORD>(i)) << Utf16ToUtf8(path);
    }
  }
}

// This test binary, run again as a child playing one role; killed if still
// running when the object goes.
// The registry's role player: this test program, run again with its role.
class ChildProcess : public testing::ChildProcess {
 public:
  explicit ChildProcess(const std::string& role)
      : testing::ChildProcess("RegistryChild.DISABLED_PlaysItsRole", kChildRole, role) {}
};

// The child's side. It runs only when started by a ChildProcess.
TEST(RegistryChild, DISABLED_PlaysItsRole) {
  const char* role_variable = std::getenv(kChildRole);
  if (!role_variable) GTEST_SKIP() << "runs only as a child process";
  std::string role = role_variable;
  // A child never outlives the test that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);

  if (role == "persist") {
    Key key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Norvane\\Persist", key), kOk);
    auto from_parent = ReadValue(key, u"FromParent");
    ASSERT_TRUE(from_parent);
    EXPECT_EQ(from_parent->data, TextBytes(u"parent", true));
    EXPECT_EQ(SetValue(key, u"FromChild", REG_SZ, TextBytes(u"child", false)), kOk);
    EXPECT_EQ(SetValue(key, u"Blob", REG_BINARY, Bytes{0, 0, 1, 0, 0xFF}), kOk);
    Key made;
    EXPECT_EQ(Create(key, u"Made\\By\\Child", made), kOk);
  } else if (role == "slots") {
    DWORD made = WriteSlots(u"child", kSlots);
    Key race;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Race", race), kOk);
    EXPECT_EQ(SetDword(race, u"ChildMade", made), kOk);
  } else if (role == "crash") {
    // Writes whole blobs of one byte value until it is killed (or a minute passes).
    Key key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Crash", key), kOk);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (DWORD i = 0; std::chrono::steady_clock::now() < end; ++i) {
      Bytes blob(kCrashBlobBytes, static_cast<BYTE>(i));
      ASSERT_EQ(SetValue(key, u"Blob", REG_BINARY, blob), kOk);
      ASSERT_EQ(SetDword(key, u"Iteration", i), kOk);
    }
  } else {
    FAIL() << "unknown role " << role;
  }
}

TEST(RegistrySharing, WhatOneProcessWritesAnotherReads) {
  testing::TempMachineRoot root;
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Norvane\\Persist", key), kOk);
  ASSERT_EQ(SetString(key, u"FromParent", u"parent"), kOk);

  ChildProcess child("persist");
  ASSERT_TRUE(child.started());
  ASSERT_EQ(child.Wait(), 0);

  auto from_child = ReadValue(key, u"FromChild");
  ASSERT_TRUE(from_child);
  EXPECT_EQ(from_child->type, REG_SZ);
  EXPECT_EQ(from_child->data, TextBytes(u"child", false));
  auto blob = ReadValue(key, u"Blob");
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->data, (Bytes{0, 0, 1, 0, 0xFF}));
  Key made;
  EXPECT_EQ(Open(key, u"made\\by\\child", made), kOk);
}

TEST(RegistrySharing, ConcurrentWritersInTwoProcessesLoseNothing) {
  testing::TempMachineRoot root;
  Key race;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Race", race), kOk);

  ChildProcess child("slots");
  ASSERT_TRUE(child.started());
  DWORD parent_made = WriteSlots(u"parent", kSlots);
  ASSERT_EQ(child.Wait(), 0);

  // Each slot was made exactly once, by one of the two.
  auto child_made = ReadDword(race, u"ChildMade");
  ASSERT_TRUE(child_made);
  EXPECT_EQ(parent_made + *child_made, static_cast<DWORD>(kSlots));
  ExpectAllSlotsWritten({u"parent", u"child"}, kSlots);
}

TEST(RegistrySharing, ConcurrentWritersInThreadsLoseNothing) {
  testing::TempMachineRoot root;
  constexpr int kThreads = 4;
  std::vector<std::u16string> writers;
  std::vector<DWORD> made(kThreads);
  for (int t = 0; t < kThreads; ++t) writers.push_back(u"thread" + Utf8ToUtf16(std::to_string(t)));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] { made[t] = WriteSlots(writers[t], kSlots); });
  }
  for (auto& thread : threads) thread.join();
  DWORD total = 0;
  for (DWORD m : made) total += m;
  EXPECT_EQ(total, static_cast<DWORD>(kSlots));
  ExpectAllSlotsWritten(writers, kSlots);
}

TEST(RegistrySharing, AWriterKilledMidWriteLeavesWholeValues) {
  testing::TempMachineRoot root;
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Crash", key), kOk);

  ChildProcess child("crash");
  ASSERT_TRUE(child.started());
  // Let it write a few blobs, then kill it wherever it is.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadDword(key, u"Iteration").value_or(0) < 3) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the child never wrote";
    ASSERT_TRUE(child.running()) << "the child ended early";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  child.Kill();

  auto blob = ReadValue(key, u"Blob");
  ASSERT_TRUE(blob);
  ASSERT_EQ(blob->data.size(), kCrashBlobBytes);
  EXPECT_EQ(std::count(blob->data.begin(), blob->data.end(), blob->data.front()),
            static_cast<std::ptrdiff_t>(kCrashBlobBytes))
      << "the blob is one write, not two";
  // The database takes new writes after the crash.
  ASSERT_EQ(SetDword(key, u"After", 1), kOk);
  EXPECT_EQ(ReadDword(key, u"After"), 1u);
}

}  // namespace
}  // namespace platform
