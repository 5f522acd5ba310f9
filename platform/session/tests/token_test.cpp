#include "platform/session/token.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/process.h"
#include "platform/kernel/sync.h"
#include "platform/session/session.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

// A SID record with room for every sub-authority.
struct SidBuffer {
  BYTE revision = SID_REVISION;
  BYTE count = 0;
  BYTE authority[6] = {};
  DWORD sub_authorities[SID_MAX_SUB_AUTHORITIES + 1] = {};
};
static_assert(offsetof(SidBuffer, sub_authorities) == offsetof(SID, SubAuthority));

SidBuffer MakeSid(BYTE authority, std::vector<DWORD> sub_authorities) {
  SidBuffer sid;
  sid.authority[5] = authority;
  sid.count = static_cast<BYTE>(sub_authorities.size());
  for (std::size_t i = 0; i < sub_authorities.size() && i <= SID_MAX_SUB_AUTHORITIES; ++i) {
    sid.sub_authorities[i] = sub_authorities[i];
  }
  return sid;
}

// Whether the calling thread has a token of its own now.
bool ThreadHasToken() {
  HANDLE token = nullptr;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) {
    CloseHandle(token);
    return true;
  }
  EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
  EXPECT_EQ(token, nullptr);
  return false;
}

TEST(Token, ThreadHasATokenOnlyWhileItImpersonatesItself) {
  EXPECT_FALSE(ThreadHasToken());
  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  EXPECT_TRUE(ThreadHasToken());
  // Impersonation belongs to the thread that asked for it.
  bool other_thread_has_token = true;
  std::thread([&] { other_thread_has_token = ThreadHasToken(); }).join();
  EXPECT_FALSE(other_thread_has_token);

  EXPECT_TRUE(RevertToSelf());
  EXPECT_FALSE(ThreadHasToken());
  EXPECT_TRUE(RevertToSelf());  // nothing to end is no failure
}

TEST(Token, EachCallChecksTheRightsItNeeds) {
  struct Case {
    const char* name;
    DWORD open_access;
    bool can_duplicate;
    bool can_make_environment;
  };
  constexpr Case cases[] = {
      {"query only", TOKEN_QUERY, false, false},
      {"duplicate only", TOKEN_DUPLICATE, true, false},
      {"query, impersonate, duplicate", TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_DUPLICATE, true, true},
      {"all access", TOKEN_ALL_ACCESS, true, true},
      {"maximum allowed", MAXIMUM_ALLOWED, true, true},
      {"generic all", 0x10000000u, true, true},
      {"generic read is TOKEN_READ", 0x80000000u, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), c.open_access, &token));

    HANDLE duplicate = nullptr;
    BOOL duplicated = DuplicateTokenEx(token, 0, nullptr, SecurityImpersonation, TokenPrimary, &duplicate);
    EXPECT_EQ(duplicated != FALSE, c.can_duplicate);
    if (duplicated) {
      // Access 0 copies the source's rights: a duplicate of a handle that
      // could not query cannot either.
      LPVOID block = nullptr;
      EXPECT_EQ(CreateEnvironmentBlock(&block, duplicate, FALSE) != FALSE, c.can_make_environment);
      if (block) DestroyEnvironmentBlock(block);
      EXPECT_TRUE(CloseHandle(duplicate));
    } else {
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
      EXPECT_EQ(duplicate, nullptr);
    }

    LPVOID block = nullptr;
    BOOL made = CreateEnvironmentBlock(&block, token, FALSE);
    EXPECT_EQ(made != FALSE, c.can_make_environment);
    if (!made) {
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    if (block) DestroyEnvironmentBlock(block);
    EXPECT_TRUE(CloseHandle(token));
    EXPECT_FALSE(CloseHandle(token));
  }
}

TEST(Token, ThreadTokenDuplicatesIntoAPrimaryTokenAfterTheImpersonationEnds) {
  // The order a launch takes: impersonate, open the thread's token, revert,
  // and make a primary token from it.
  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  HANDLE thread_token = nullptr;
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_ALL_ACCESS, FALSE, &thread_token));
  ASSERT_TRUE(RevertToSelf());
  HANDLE primary = nullptr;
  ASSERT_TRUE(DuplicateTokenEx(thread_token, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary));
  EXPECT_TRUE(CloseHandle(thread_token));
  EXPECT_NE(primary, nullptr);

  // A primary token is what CreateProcessAsUserW takes; the same account's
  // impersonation token is refused for its kind.
  PROCESS_INFORMATION info{};
  WCHAR command[] = u"/no/such/program";
  EXPECT_FALSE(CreateProcessAsUserW(primary, nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                                    &info));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE impersonation = nullptr;
  ASSERT_TRUE(DuplicateTokenEx(primary, 0, nullptr, SecurityImpersonation, TokenImpersonation, &impersonation));
  EXPECT_FALSE(CreateProcessAsUserW(impersonation, nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                    nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_BAD_TOKEN_TYPE);
  CloseHandle(impersonation);
  CloseHandle(primary);
}

TEST(Token, CallsRefuseWhatTheyCannotDo) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token));
  struct Case {
    const char* name;
    BOOL (*call)(HANDLE event, HANDLE token);
    DWORD error;
  };
  static constexpr Case cases[] = {
      {"process token of another process",
       [](HANDLE e, HANDLE) {
         HANDLE out = nullptr;
         return OpenProcessToken(e, TOKEN_QUERY, &out);
       },
       ERROR_ACCESS_DENIED},
      {"process token without an out pointer",
       [](HANDLE, HANDLE) { return OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"thread token of another thread",
       [](HANDLE e, HANDLE) {
         HANDLE out = nullptr;
         return OpenThreadToken(e, TOKEN_QUERY, FALSE, &out);
       },
       ERROR_ACCESS_DENIED},
      {"impersonation level that does not exist",
       [](HANDLE, HANDLE) { return ImpersonateSelf(static_cast<SECURITY_IMPERSONATION_LEVEL>(4)); },
       ERROR_INVALID_PARAMETER},
      {"duplicate of a handle that is no token",
       [](HANDLE e, HANDLE) {
         HANDLE out = nullptr;
         return DuplicateTokenEx(e, 0, nullptr, SecurityImpersonation, TokenPrimary, &out);
       },
       ERROR_INVALID_HANDLE},
      {"duplicate into a type that does not exist",
       [](HANDLE, HANDLE t) {
         HANDLE out = nullptr;
         return DuplicateTokenEx(t, 0, nullptr, SecurityImpersonation, static_cast<TOKEN_TYPE>(3), &out);
       },
       ERROR_INVALID_PARAMETER},
      {"duplicate without an out pointer",
       [](HANDLE, HANDLE t) { return DuplicateTokenEx(t, 0, nullptr, SecurityImpersonation, TokenPrimary, nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(c.call(event, token));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_FALSE(ThreadHasToken());  // the refused ImpersonateSelf left nothing behind
  CloseHandle(token);
  CloseHandle(event);
}

TEST(LookupAccountSid, NamesTheLocalSystemAccountOnThisComputer) {
  testing::TempMachineRoot root;
  root.WriteMachineIni("ComputerName=FAXHOST\n");
  SidBuffer system = MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID});
  constexpr const char16_t* kThisComputer[] = {nullptr, u"", u"FAXHOST", u"faxhost", u"\\\\FAXHOST"};
  for (const char16_t* machine : kThisComputer) {
    SCOPED_TRACE(machine ? Utf16ToUtf8(machine) : "(null)");
    WCHAR name[32] = {};
    WCHAR domain[32] = {};
    DWORD name_chars = 32, domain_chars = 32;
    SID_NAME_USE use = SidTypeUnknown;
    ASSERT_TRUE(LookupAccountSidW(machine, &system, name, &name_chars, domain, &domain_chars, &use));
    EXPECT_EQ(std::u16string(name), kLocalSystemName);
    EXPECT_EQ(std::u16string(domain), u"NT AUTHORITY");
    EXPECT_EQ(name_chars, 6u);
    EXPECT_EQ(domain_chars, 12u);
    EXPECT_EQ(use, SidTypeWellKnownGroup);
  }
}

TEST(LookupAccountSid, ShortBuffersGetTheSizesTheyNeed) {
  testing::TempMachineRoot root;
  SidBuffer system = MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID});
  struct Case {
    DWORD name_chars, domain_chars;
    bool null_buffers;
    bool fits;
  };
  constexpr Case cases[] = {
      {7, 13, false, true},    // "SYSTEM" and "NT AUTHORITY" with their terminators: just fits
      {6, 13, false, false},   // no room for the name's terminator
      {7, 12, false, false},   // nor for the domain's
      {0, 0, true, false},     // the size query
      {100, 100, true, false}, // a size without a buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name_chars << "/" << c.domain_chars << (c.null_buffers ? " null" : ""));
    std::vector<WCHAR> name(c.name_chars + 1, u'#'), domain(c.domain_chars + 1, u'#');
    DWORD name_chars = c.name_chars, domain_chars = c.domain_chars;
    SID_NAME_USE use = SidTypeUnknown;
    BOOL found = LookupAccountSidW(nullptr, &system, c.null_buffers ? nullptr : name.data(), &name_chars,
                                   c.null_buffers ? nullptr : domain.data(), &domain_chars, &use);
    EXPECT_EQ(found != FALSE, c.fits);
    if (c.fits) {
      EXPECT_EQ(std::u16string(name.data()), u"SYSTEM");
      continue;
    }
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(name_chars, 7u);
    EXPECT_EQ(domain_chars, 13u);
    EXPECT_EQ(name[0], u'#');  // nothing written
  }
}

TEST(LookupAccountSid, OtherIdentifiersAndMachinesAreNotMapped) {
  testing::TempMachineRoot root;
  root.WriteMachineIni("ComputerName=FAXHOST\n");
  struct Case {
    const char* name;
    SidBuffer sid;
    const char16_t* machine;
    DWORD error;
  };
  SidBuffer bad_revision = MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID});
  bad_revision.revision = 2;
  SidBuffer too_many = MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID});
  too_many.count = SID_MAX_SUB_AUTHORITIES + 1;
  const Case cases[] = {
      {"local service S-1-5-19", MakeSid(5, {19}), nullptr, ERROR_NONE_MAPPED},
      {"S-1-5-18-1", MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID, 1}), nullptr, ERROR_NONE_MAPPED},
      {"S-1-1-18", MakeSid(1, {SECURITY_LOCAL_SYSTEM_RID}), nullptr, ERROR_NONE_MAPPED},
      {"another machine", MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID}), u"\\\\OTHERHOST", ERROR_NONE_MAPPED},
      {"revision 2", bad_revision, nullptr, ERROR_INVALID_SID},
      {"16 sub-authorities", too_many, nullptr, ERROR_INVALID_SID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WCHAR name[32] = {}, domain[32] = {};
    DWORD name_chars = 32, domain_chars = 32;
    SID_NAME_USE use = SidTypeUnknown;
    SidBuffer sid = c.sid;
    EXPECT_FALSE(LookupAccountSidW(c.machine, &sid, name, &name_chars, domain, &domain_chars, &use));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(name[0], 0);
  }
}

}  // namespace
}  // namespace platform
