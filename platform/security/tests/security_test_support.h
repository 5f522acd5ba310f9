// What the security tests share: SIDs and ACLs built and read from their
// documented layouts, and a machine root with a computer name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/security/security.h"
#include "temp_machine_root.h"

namespace security_test {

using Bytes = std::vector<BYTE>;

inline constexpr char kComputerName[] = "THIS-PC";

inline std::u16string Wide(const std::string& text) { return platform::Utf8ToUtf16(text); }
inline std::string Narrow(LPCWSTR text) { return platform::Utf16ToUtf8(platform::WideView(text)); }

// A fresh machine root named THIS-PC.
class NamedMachine {
 public:
  NamedMachine() { root_.WriteMachineIni(std::string("ComputerName=") + kComputerName + "\n"); }

 private:
  platform::testing::TempMachineRoot root_;
};

// ---- SIDs and ACLs, built and read from the documented layouts ----

// A SID from its text, built by hand: "S-1-5-32-544".
inline Bytes SidFromText(const std::string& text) {
  std::vector<std::uint64_t> numbers;
  std::stringstream in(text.substr(2));
  std::string part;
  while (std::getline(in, part, '-')) numbers.push_back(std::stoull(part, nullptr, 0));  // "0x..." authorities too
  Bytes sid(8 + 4 * (numbers.size() - 2));
  sid[0] = static_cast<BYTE>(numbers[0]);
  sid[1] = static_cast<BYTE>(numbers.size() - 2);
  for (int i = 0; i < 6; ++i) sid[2 + i] = static_cast<BYTE>(numbers[1] >> (8 * (5 - i)));
  for (std::size_t i = 2; i < numbers.size(); ++i) {
    auto sub = static_cast<DWORD>(numbers[i]);
    std::memcpy(sid.data() + 8 + 4 * (i - 2), &sub, 4);
  }
  return sid;
}

inline std::string SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return "(invalid " + std::to_string(GetLastError()) + ")";
  std::string result = Narrow(text);
  LocalFree(text);
  return result;
}

// One entry as a test writes and reads it.
struct Entry {
  BYTE type;
  BYTE flags;
  ACCESS_MASK mask;
  std::string sid;
  bool operator==(const Entry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{type " << int(e.type) << ", flags " << int(e.flags) << ", mask 0x" << std::hex << e.mask
             << std::dec << ", " << e.sid << "}";
}

// An ACL record built from the documented layout: header, then per entry
// header, mask and SID.
inline Bytes BuildAcl(const std::vector<Entry>& entries, std::size_t slack = 0) {
  Bytes acl(8);
  for (const Entry& e : entries) {
    Bytes sid = SidFromText(e.sid);
    WORD size = static_cast<WORD>(8 + sid.size());
    BYTE header[8] = {e.type, e.flags, static_cast<BYTE>(size), static_cast<BYTE>(size >> 8)};
    std::memcpy(header + 4, &e.mask, 4);
    acl.insert(acl.end(), header, header + 8);
    acl.insert(acl.end(), sid.begin(), sid.end());
  }
  acl.resize(acl.size() + slack);
  WORD acl_size = static_cast<WORD>(acl.size());
  WORD count = static_cast<WORD>(entries.size());
  acl[0] = ACL_REVISION;
  std::memcpy(acl.data() + 2, &acl_size, 2);
  std::memcpy(acl.data() + 4, &count, 2);
  return acl;
}

// The entries of an ACL, read through GetAce.
inline std::vector<Entry> ReadAcl(PACL acl) {
  std::vector<Entry> entries;
  if (!acl) return entries;
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(acl, i, &ace)) {
      ADD_FAILURE() << "GetAce " << i << " failed: " << GetLastError();
      break;
    }
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    entries.push_back({allowed->Header.AceType, allowed->Header.AceFlags, allowed->Mask, SidText(&allowed->SidStart)});
  }
  return entries;
}

}  // namespace security_test
