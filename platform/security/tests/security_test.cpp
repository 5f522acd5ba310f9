// The security calls: SIDs, account names, ACL editing, explicit entries and
// volume information. ACLs are built here byte by byte from the documented
// layout, independently of the layer's own builder.
#include "platform/security/security.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"
#include "security_test_support.h"

namespace {

using security_test::Bytes;
using security_test::Narrow;
using security_test::Wide;

using security_test::BuildAcl;
using security_test::Entry;
using security_test::ReadAcl;
using security_test::SidFromText;
using security_test::SidText;

constexpr const char* kEveryone = "S-1-1-0";
constexpr const char* kSystem = "S-1-5-18";
constexpr const char* kAdmins = "S-1-5-32-544";
constexpr const char* kUsers = "S-1-5-11";

// ---------------------------------------------------------------------------
// SIDs.

TEST(SecuritySid, AllocatedSidsPrintAsWindowsWritesThem) {
  struct Case {
    SID_IDENTIFIER_AUTHORITY authority;
    BYTE count;
    DWORD subs[8];
    const char* text;
  };
  const Case cases[] = {
      {SECURITY_NT_AUTHORITY, 1, {18}, "S-1-5-18"},
      {SECURITY_NT_AUTHORITY, 2, {32, 544}, "S-1-5-32-544"},
      {SECURITY_WORLD_SID_AUTHORITY, 1, {0}, "S-1-1-0"},
      {SECURITY_NT_AUTHORITY, 0, {}, "S-1-5"},
      {SECURITY_NT_AUTHORITY, 8, {21, 1, 2, 3, 4, 5, 6, 4294967295u}, "S-1-5-21-1-2-3-4-5-6-4294967295"},
      // Authorities of 2^32 and more are written in hex, twelve digits.
      {{{0, 1, 0, 0, 0, 0}}, 1, {7}, "S-1-0x000100000000-7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SID_IDENTIFIER_AUTHORITY authority = c.authority;
    PSID sid = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&authority, c.count, c.subs[0], c.subs[1], c.subs[2], c.subs[3], c.subs[4],
                                         c.subs[5], c.subs[6], c.subs[7], &sid));
    EXPECT_TRUE(IsValidSid(sid));
    EXPECT_EQ(GetLengthSid(sid), 8u + 4u * c.count);
    EXPECT_EQ(SidText(sid), c.text);
    Bytes by_hand = SidFromText(c.text);
    ASSERT_EQ(by_hand.size(), GetLengthSid(sid));
    EXPECT_EQ(std::memcmp(by_hand.data(), sid, by_hand.size()), 0);
    EXPECT_EQ(FreeSid(sid), nullptr);
  }
}

TEST(SecuritySid, RefusesWhatIsNotASid) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID sid = nullptr;
  SetLastError(0);
  EXPECT_FALSE(AllocateAndInitializeSid(&nt, 9, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  Bytes wrong_revision = SidFromText("S-2-5-18");
  Bytes too_many = SidFromText("S-1-5-18");
  too_many[1] = 16;
  for (Bytes* bad : {&wrong_revision, &too_many}) {
    EXPECT_FALSE(IsValidSid(bad->data()));
    EXPECT_EQ(GetLengthSid(bad->data()), 0u);
    Bytes good = SidFromText("S-1-5-18");
    SetLastError(0);
    EXPECT_FALSE(EqualSid(bad->data(), good.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
    LPWSTR text = nullptr;
    EXPECT_FALSE(ConvertSidToStringSidW(bad->data(), &text));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
  }
}

TEST(SecuritySid, EqualSidComparesWholeIdentifiers) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  constexpr Case cases[] = {
      {kSystem, kSystem, true},
      {kSystem, "S-1-5-19", false},
      {kAdmins, "S-1-5-32", false},  // a prefix is not the same SID
      {kEveryone, "S-1-5-0", false},  // same sub-authority, other authority
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    Bytes a = SidFromText(c.a);
    Bytes b = SidFromText(c.b);
    SetLastError(12345);
    EXPECT_EQ(EqualSid(a.data(), b.data()) != FALSE, c.equal);
    if (!c.equal) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    }
  }
}

// ---------------------------------------------------------------------------
// Account names.

struct Lookup {
  BOOL ok = FALSE;
  DWORD error = 0;
  std::string sid;
  std::string domain;
  SID_NAME_USE use = SidTypeUnknown;
};

Lookup LookUp(const std::u16string& name, LPCWSTR system = nullptr) {
  Lookup result;
  BYTE sid[SECURITY_MAX_SID_SIZE];
  WCHAR domain[64];
  DWORD sid_size = sizeof(sid);
  DWORD domain_size = 64;
  result.ok = LookupAccountNameW(system, name.c_str(), sid, &sid_size, domain, &domain_size, &result.use);
  result.error = result.ok ? 0 : GetLastError();
  if (result.ok) {
    result.sid = SidText(sid);
    result.domain = Narrow(domain);
    EXPECT_EQ(domain_size, result.domain.size()) << "the domain length leaves out the terminator";
    EXPECT_EQ(sid_size, GetLengthSid(sid));
  }
  return result;
}

TEST(SecurityAccounts, WellKnownNamesInAnyCaseAndWithTheirDomain) {
  security_test::NamedMachine machine;
  struct Case {
    const char16_t* name;
    const char* sid;
    const char* domain;
    SID_NAME_USE use;
  };
  constexpr Case cases[] = {
      {u"Everyone", kEveryone, "", SidTypeWellKnownGroup},
      {u"EVERYONE", kEveryone, "", SidTypeWellKnownGroup},
      {u"SYSTEM", kSystem, "NT AUTHORITY", SidTypeWellKnownGroup},
      {u"nt authority\\system", kSystem, "NT AUTHORITY", SidTypeWellKnownGroup},
      {u"Administrators", kAdmins, "BUILTIN", SidTypeAlias},
      {u"BUILTIN\\administrators", kAdmins, "BUILTIN", SidTypeAlias},
      {u"Authenticated Users", kUsers, "NT AUTHORITY", SidTypeWellKnownGroup},
      {u"creator owner", "S-1-3-0", "", SidTypeWellKnownGroup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    Lookup found = LookUp(c.name);
    ASSERT_TRUE(found.ok) << found.error;
    EXPECT_EQ(found.sid, c.sid);
    EXPECT_EQ(found.domain, c.domain);
    EXPECT_EQ(found.use, c.use);
  }
}

TEST(SecurityAccounts, PosixAccountsAreUsersOfThisMachine) {
  security_test::NamedMachine machine;
  std::u16string me = platform::PosixUserName();
  Lookup plain = LookUp(me);
  ASSERT_TRUE(plain.ok) << plain.error;
  EXPECT_EQ(plain.domain, security_test::kComputerName);
  EXPECT_EQ(plain.use, SidTypeUser);
  // S-1-5-21-<three machine numbers>-<uid + 1000>.
  EXPECT_EQ(plain.sid.rfind("S-1-5-21-", 0), 0u) << plain.sid;
  EXPECT_EQ(std::count(plain.sid.begin(), plain.sid.end(), '-'), 7) << plain.sid;
  std::string rid = plain.sid.substr(plain.sid.rfind('-') + 1);
  EXPECT_EQ(std::stoul(rid), ::geteuid() + 1000u);

  const std::u16string same_names[] = {platform::ToUpper(me), u"this-pc\\" + me, u"THIS-PC\\" + me};
  for (const std::u16string& name : same_names) {
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    Lookup again = LookUp(name);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.sid, plain.sid) << "one machine, one SID per account";
  }
}

TEST(SecurityAccounts, UnknownNamesAndOtherSystemsAreRefused) {
  security_test::NamedMachine machine;
  struct Case {
    const char16_t* name;
    const char16_t* system;
    DWORD error;
  };
  constexpr Case cases[] = {
      {u"no-such-account-anywhere", nullptr, ERROR_NONE_MAPPED},
      {u"OTHER-PC\\Everyone", nullptr, ERROR_NONE_MAPPED},
      {u"OTHER-PC\\root", nullptr, ERROR_NONE_MAPPED},
      {u"", nullptr, ERROR_NONE_MAPPED},
      {u"Everyone", u"\\\\OTHER-PC", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    Lookup found = LookUp(c.name, c.system);
    EXPECT_FALSE(found.ok);
    EXPECT_EQ(found.error, c.error);
  }
  EXPECT_TRUE(LookUp(u"Everyone", u"\\\\this-pc").ok);
}

TEST(SecurityAccounts, ShortBuffersReportBothSizes) {
  security_test::NamedMachine machine;
  struct Case {
    DWORD sid_size;
    DWORD domain_size;
  };
  constexpr Case cases[] = {{0, 0}, {8, 64}, {64, 12}};  // 12 = "NT AUTHORITY" without its terminator
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sid_size) + "/" + std::to_string(c.domain_size));
    BYTE sid[64];
    WCHAR domain[64];
    DWORD sid_size = c.sid_size;
    DWORD domain_size = c.domain_size;
    SID_NAME_USE use{};
    EXPECT_FALSE(LookupAccountNameW(nullptr, u"SYSTEM", c.sid_size ? sid : nullptr, &sid_size,
                                    c.domain_size ? domain : nullptr, &domain_size, &use));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(sid_size, 12u);
    EXPECT_EQ(domain_size, 13u) << "the size asked for counts the terminator";
  }
}

// ---------------------------------------------------------------------------
// ACL editing.

TEST(SecurityAcl, GetAceDeleteAceAndInformation) {
  Bytes acl = BuildAcl({{ACCESS_DENIED_ACE_TYPE, 0, 0x8, kUsers},
                        {ACCESS_ALLOWED_ACE_TYPE, CONTAINER_INHERIT_ACE, 0xF000C, kAdmins},
                        {ACCESS_ALLOWED_ACE_TYPE, 0, 0x20008, kEveryone}},
                       16);
  auto* list = reinterpret_cast<ACL*>(acl.data());
  ACL_SIZE_INFORMATION size{};
  ASSERT_TRUE(GetAclInformation(list, &size, sizeof(size), AclSizeInformation));
  EXPECT_EQ(size.AceCount, 3u);
  EXPECT_EQ(size.AclBytesInUse + size.AclBytesFree, acl.size());
  EXPECT_EQ(size.AclBytesFree, 16u);
  ACL_REVISION_INFORMATION revision{};
  ASSERT_TRUE(GetAclInformation(list, &revision, sizeof(revision), AclRevisionInformation));
  EXPECT_EQ(revision.AclRevision, ACL_REVISION);
  EXPECT_FALSE(GetAclInformation(list, &size, sizeof(size) - 1, AclSizeInformation));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  ASSERT_TRUE(DeleteAce(list, 1));
  EXPECT_EQ(ReadAcl(list), (std::vector<Entry>{{ACCESS_DENIED_ACE_TYPE, 0, 0x8, kUsers},
                                               {ACCESS_ALLOWED_ACE_TYPE, 0, 0x20008, kEveryone}}));
  EXPECT_EQ(list->AclSize, acl.size()) << "a deletion keeps the list's size";

  void* ace = nullptr;
  EXPECT_FALSE(GetAce(list, 2, &ace));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DeleteAce(list, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(SecurityAcl, MalformedListsAreRefused) {
  Bytes good = BuildAcl({{ACCESS_ALLOWED_ACE_TYPE, 0, 1, kEveryone}});
  struct Case {
    const char* what;
    std::size_t offset;
    BYTE value;
    bool bad_layout;  // the entries themselves cannot be walked
  };
  const Case cases[] = {
      {"revision 3", 0, 3, true},
      {"entry larger than the list", 10, 0x40, true},
      {"entry size not a multiple of four", 10, 21, true},
      {"more entries than the list holds", 4, 2, true},
      {"a bad SID in the entry", 16, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    bad[c.offset] = c.value;
    void* ace = nullptr;
    EXPECT_EQ(GetAce(reinterpret_cast<ACL*>(bad.data()), 0, &ace) == FALSE, c.bad_layout);
    ULONG count = 0;
    PEXPLICIT_ACCESS_W list = nullptr;
    EXPECT_EQ(GetExplicitEntriesFromAclW(reinterpret_cast<ACL*>(bad.data()), &count, &list),
              static_cast<DWORD>(ERROR_INVALID_ACL));
    PACL merged = nullptr;
    EXPECT_EQ(SetEntriesInAclW(0, nullptr, reinterpret_cast<ACL*>(bad.data()), &merged),
              static_cast<DWORD>(ERROR_INVALID_ACL));
    EXPECT_EQ(merged, nullptr);
  }
}

// ---------------------------------------------------------------------------
// SetEntriesInAclW and GetExplicitEntriesFromAclW.

struct Request {
  ACCESS_MODE mode;
  ACCESS_MASK mask;
  DWORD inheritance;
  const char16_t* trustee;  // a name
};

std::vector<Entry> Merge(const std::vector<Entry>& old, const std::vector<Request>& requests, DWORD* error) {
  std::vector<std::u16string> names;
  names.reserve(requests.size());
  std::vector<EXPLICIT_ACCESS_W> entries(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    names.emplace_back(requests[i].trustee);
    BuildExplicitAccessWithNameW(&entries[i], names.back().data(), requests[i].mask, requests[i].mode,
                                 requests[i].inheritance);
  }
  Bytes old_acl = BuildAcl(old);
  PACL merged = nullptr;
  *error = SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(),
                            old.empty() ? nullptr : reinterpret_cast<ACL*>(old_acl.data()), &merged);
  std::vector<Entry> result = ReadAcl(merged);
  if (merged) LocalFree(merged);
  return result;
}

TEST(SecurityExplicitAccess, MergesAsWindowsDocumentsIt) {
  security_test::NamedMachine machine;
  constexpr BYTE kBoth = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  constexpr BYTE kInherited = INHERITED_ACE;
  struct Case {
    const char* what;
    std::vector<Entry> old;
    std::vector<Request> requests;
    std::vector<Entry> expected;
  };
  const Case cases[] = {
      {"grant into nothing",
       {},
       {{GRANT_ACCESS, GENERIC_ALL, SUB_CONTAINERS_AND_OBJECTS_INHERIT, u"EVERYONE"}},
       {{ACCESS_ALLOWED_ACE_TYPE, kBoth, GENERIC_ALL, kEveryone}}},
      {"grant merges with an allowed entry of equal inheritance",
       {{ACCESS_ALLOWED_ACE_TYPE, 0, 0x20000, kEveryone}},
       {{GRANT_ACCESS, 0x8, NO_INHERITANCE, u"Everyone"}},
       {{ACCESS_ALLOWED_ACE_TYPE, 0, 0x20008, kEveryone}}},
      {"grant of other inheritance goes before the existing allowed entries",
       {{ACCESS_ALLOWED_ACE_TYPE, 0, 0x20000, kEveryone}},
       {{GRANT_ACCESS, 0x8, SUB_CONTAINERS_AND_OBJECTS_INHERIT, u"Everyone"}},
       {{ACCESS_ALLOWED_ACE_TYPE, kBoth, 0x8, kEveryone}, {ACCESS_ALLOWED_ACE_TYPE, 0, 0x20000, kEveryone}}},
      {"set drops the trustee's allowed and denied entries, keeps others",
       {{ACCESS_DENIED_ACE_TYPE, 0, 0x4, kEveryone},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0xF000C, kAdmins},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0x20008, kEveryone}},
       {{SET_ACCESS, GENERIC_ALL, SUB_CONTAINERS_AND_OBJECTS_INHERIT, u"EVERYONE"}},
       {{ACCESS_ALLOWED_ACE_TYPE, kBoth, GENERIC_ALL, kEveryone}, {ACCESS_ALLOWED_ACE_TYPE, 0, 0xF000C, kAdmins}}},
      {"deny goes first of all",
       {{ACCESS_DENIED_ACE_TYPE, 0, 0x4, kUsers}, {ACCESS_ALLOWED_ACE_TYPE, 0, 0xF000C, kAdmins}},
       {{DENY_ACCESS, 0x8, NO_INHERITANCE, u"Everyone"}},
       {{ACCESS_DENIED_ACE_TYPE, 0, 0x8, kEveryone},
        {ACCESS_DENIED_ACE_TYPE, 0, 0x4, kUsers},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0xF000C, kAdmins}}},
      {"revoke drops allowed entries only",
       {{ACCESS_DENIED_ACE_TYPE, 0, 0x4, kEveryone},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0x20008, kEveryone},
        {ACCESS_ALLOWED_ACE_TYPE, kBoth, 0x8, kEveryone},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0xF000C, kAdmins}},
       {{REVOKE_ACCESS, 0, NO_INHERITANCE, u"everyone"}},
       {{ACCESS_DENIED_ACE_TYPE, 0, 0x4, kEveryone}, {ACCESS_ALLOWED_ACE_TYPE, 0, 0xF000C, kAdmins}}},
      {"inherited entries stay last",
       {{ACCESS_ALLOWED_ACE_TYPE, kInherited, 0x8, kUsers}},
       {{GRANT_ACCESS, 0x4, NO_INHERITANCE, u"SYSTEM"}, {DENY_ACCESS, 0x4, NO_INHERITANCE, u"Authenticated Users"}},
       {{ACCESS_DENIED_ACE_TYPE, 0, 0x4, kUsers},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0x4, kSystem},
        {ACCESS_ALLOWED_ACE_TYPE, kInherited, 0x8, kUsers}}},
      {"not-used entries change nothing",
       {{ACCESS_ALLOWED_ACE_TYPE, 0, 0x8, kUsers}},
       {{NOT_USED_ACCESS, 0x4, NO_INHERITANCE, u"SYSTEM"}},
       {{ACCESS_ALLOWED_ACE_TYPE, 0, 0x8, kUsers}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD error = 0;
    std::vector<Entry> merged = Merge(c.old, c.requests, &error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(merged, c.expected);
  }
}

TEST(SecurityExplicitAccess, RefusesWhatItCannotMerge) {
  security_test::NamedMachine machine;
  struct Case {
    const char* what;
    Request request;
    DWORD error;
  };
  const Case cases[] = {
      {"unknown trustee", {GRANT_ACCESS, 1, 0, u"no-such-account-anywhere"}, ERROR_NONE_MAPPED},
      {"audit mode", {SET_AUDIT_SUCCESS, 1, 0, u"Everyone"}, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD error = 0;
    std::vector<Entry> merged = Merge({}, {c.request}, &error);
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(merged.empty());
  }
}

TEST(SecurityExplicitAccess, CurrentUserAndSidTrustees) {
  security_test::NamedMachine machine;
  DWORD error = 0;
  std::vector<Entry> merged = Merge({}, {{GRANT_ACCESS, 0x8, 0, u"CURRENT_USER"}}, &error);
  ASSERT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(merged.size(), 1u);
  Lookup me = LookUp(platform::PosixUserName());
  EXPECT_EQ(merged[0].sid, me.sid);

  Bytes system = SidFromText(kSystem);
  EXPLICIT_ACCESS_W entry{};
  entry.grfAccessPermissions = 0x4;
  entry.grfAccessMode = GRANT_ACCESS;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(system.data());
  PACL acl = nullptr;
  ASSERT_EQ(SetEntriesInAclW(1, &entry, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(ReadAcl(acl), (std::vector<Entry>{{ACCESS_ALLOWED_ACE_TYPE, 0, 0x4, kSystem}}));
  LocalFree(acl);
}

TEST(SecurityExplicitAccess, ExplicitEntriesReadBackWithTheirInheritance) {
  Bytes acl = BuildAcl({{ACCESS_DENIED_ACE_TYPE, 0, 0x4, kUsers},
                        {ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, GENERIC_ALL, kEveryone},
                        {SYSTEM_AUDIT_ACE_TYPE, 0, 0x1, kAdmins}});
  ULONG count = 0;
  PEXPLICIT_ACCESS_W list = nullptr;
  ASSERT_EQ(GetExplicitEntriesFromAclW(reinterpret_cast<ACL*>(acl.data()), &count, &list),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(count, 2u) << "audit entries are not access entries";
  ASSERT_NE(list, nullptr);
  struct Expected {
    ACCESS_MODE mode;
    DWORD inheritance;
    ACCESS_MASK mask;
    const char* sid;
  };
  constexpr Expected expected[] = {
      {DENY_ACCESS, NO_INHERITANCE, 0x4, kUsers},
      {GRANT_ACCESS, SUB_CONTAINERS_AND_OBJECTS_INHERIT, GENERIC_ALL, kEveryone},
  };
  for (ULONG i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].grfAccessMode, expected[i].mode);
    EXPECT_EQ(list[i].grfInheritance, expected[i].inheritance);
    EXPECT_EQ(list[i].grfAccessPermissions, expected[i].mask);
    EXPECT_EQ(list[i].Trustee.TrusteeForm, TRUSTEE_IS_SID);
    EXPECT_EQ(SidText(list[i].Trustee.ptstrName), expected[i].sid);
  }
  EXPECT_EQ(LocalFree(list), nullptr) << "one LocalAlloc block holds the list and its SIDs";

  ASSERT_EQ(GetExplicitEntriesFromAclW(nullptr, &count, &list), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(list, nullptr);
}

// ---------------------------------------------------------------------------
// Volumes and files.

// The file-system type /proc/self/mounts gives for the mount holding `path`.
std::string MountType(const std::filesystem::path& path) {
  std::ifstream mounts("/proc/self/mounts");
  std::string device, point, type, rest;
  std::string best_point, best_type;
  std::string target = std::filesystem::canonical(path).string();
  while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
    bool holds = target == point || point == "/" || target.rfind(point + "/", 0) == 0;
    if (holds && point.size() >= best_point.size()) {
      best_point = point;
      best_type = type;
    }
  }
  return best_type;
}

TEST(SecurityVolume, NamesTheFileSystemAsTheMountListDoes) {
  platform::testing::TempMachineRoot root;
  const std::filesystem::path paths[] = {root.path(), "/proc", "/"};
  for (const auto& path : paths) {
    SCOPED_TRACE(path.string());
    std::u16string wide = platform::FromPath(path);
    WCHAR name[32];
    WCHAR volume[8];
    DWORD serial = 0, longest = 0, flags = 0;
    ASSERT_TRUE(GetVolumeInformationW(wide.c_str(), volume, 8, &serial, &longest, &flags, name, 32));
    std::string type = Narrow(name);
    EXPECT_NE(type, "NTFS");
    EXPECT_FALSE(type.empty());
    std::string listed = MountType(path);
    listed = listed.substr(0, listed.find('.'));  // "fuse.sshfs" is a fuse file system
    // ext2 and ext3 share ext4's magic number and are mounted by it.
    if (listed == "ext2" || listed == "ext3") listed = "ext4";
    if (type != "unknown") {
      EXPECT_EQ(type, listed);
    }
    EXPECT_EQ(Narrow(volume), "");
    EXPECT_GT(longest, 0u);
    EXPECT_TRUE(flags & FILE_CASE_SENSITIVE_SEARCH);
  }
}

TEST(SecurityVolume, MissingPathsAndShortBuffers) {
  platform::testing::TempMachineRoot root;
  std::u16string missing = platform::FromPath(root.path() / "no" / "such" / "folder");
  WCHAR name[32];
  EXPECT_FALSE(GetVolumeInformationW(missing.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, 32));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  std::u16string here = platform::FromPath(root.path());
  EXPECT_FALSE(GetVolumeInformationW(here.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  EXPECT_TRUE(GetVolumeInformationW(here.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST(SecurityNamedObjects, FilesCarryNoAcls) {
  platform::testing::TempMachineRoot root;
  std::u16string file = platform::FromPath(root.path());
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  EXPECT_EQ(GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                  nullptr, &descriptor),
            static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(descriptor, nullptr);
  Bytes acl = BuildAcl({{ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_ALL, kEveryone}});
  EXPECT_EQ(SetNamedSecurityInfoW(file.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  reinterpret_cast<ACL*>(acl.data()), nullptr),
            static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  struct stat st {};
  ASSERT_EQ(::stat(root.path().c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0777, 0777u) << "nothing was opened up";
}

}  // namespace
