// Access to printers: the descriptor a new printer gets, what it grants an
// administrator and an ordinary user, the security calls that change it, and
// RevertToPrinterSelf / ImpersonatePrinterClient.
//
// The tests act as an ordinary user by switching off the Administrators rule
// for this process (SetPosixAdministratorForTesting), whatever account runs
// them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/account.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/sync.h"
#include "platform/registry.h"
#include "platform/security/security.h"
#include "platform/spooler/spooler.h"
#include "spooler_test_fixture.h"

namespace {

using spooler_test::BuildAcl;
using spooler_test::Bytes;
using spooler_test::Entry;
using spooler_test::Narrow;
using spooler_test::Printer;
using spooler_test::ReadAcl;
using spooler_test::SidText;
using spooler_test::SpoolerMachine;

constexpr const char* kEveryone = "S-1-1-0";
constexpr const char* kSystem = "S-1-5-18";
constexpr const char* kAdmins = "S-1-5-32-544";
constexpr const char* kUsers = "S-1-5-11";
constexpr const char* kCreatorOwner = "S-1-3-0";

class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.InstallDriver();
    machine_.AddQueue(u"Fax", platform::kFilePortName);
  }

  static void ActAsOrdinaryUser() { platform::SetPosixAdministratorForTesting(false); }
  static void ActAsAdministrator() { platform::SetPosixAdministratorForTesting(true); }

  // The printer's DACL as GetNamedSecurityInfoW gives it.
  static std::vector<Entry> ReadDacl(const std::u16string& name = u"Fax") {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD code = GetNamedSecurityInfoW(name.c_str(), SE_PRINTER, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                       &dacl, nullptr, &descriptor);
    EXPECT_EQ(code, static_cast<DWORD>(ERROR_SUCCESS));
    std::vector<Entry> entries = ReadAcl(dacl);
    if (descriptor) LocalFree(descriptor);
    return entries;
  }

  // Replaces the printer's DACL as its owner, SYSTEM (who may always write
  // it, whatever the DACL says); `entries` null sets a null DACL.
  static DWORD WriteDaclAsOwner(const std::vector<Entry>* entries) {
    platform::ThreadAccount previous = platform::SetThreadAccount(platform::ThreadAccount::kLocalSystem);
    DWORD code = WriteDacl(entries);
    platform::SetThreadAccount(previous);
    return code;
  }

  // Replaces the printer's DACL; `entries` null sets a null DACL.
  static DWORD WriteDacl(const std::vector<Entry>* entries) {
    Bytes acl = entries ? BuildAcl(*entries) : Bytes();
    std::u16string name = u"Fax";
    return SetNamedSecurityInfoW(name.data(), SE_PRINTER, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 entries ? reinterpret_cast<PACL>(acl.data()) : nullptr, nullptr);
  }

  static bool Opens(ACCESS_MASK access, const std::u16string& name = u"Fax") {
    Printer printer;
    bool opened = printer.Open(name, access);
    if (!opened) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    return opened;
  }

  SpoolerMachine machine_;
};

TEST_F(AccessTest, ANewPrinterGetsTheDefaultDescriptor) {
  EXPECT_EQ(ReadDacl(), (std::vector<Entry>{
                            {ACCESS_ALLOWED_ACE_TYPE, 0, PRINTER_ALL_ACCESS, kSystem},
                            {ACCESS_ALLOWED_ACE_TYPE, 0, PRINTER_ALL_ACCESS, kAdmins},
                            {ACCESS_ALLOWED_ACE_TYPE, 0, PRINTER_ACCESS_USE | READ_CONTROL, kEveryone},
                            {ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE, JOB_ALL_ACCESS,
                             kCreatorOwner},
                        }));
  PSID owner = nullptr;
  PSID group = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(u"\\\\THIS-PC\\fax", SE_PRINTER, OWNER_SECURITY_INFORMATION, &owner, &group, &dacl,
                                  nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(SidText(owner), kSystem);
  EXPECT_EQ(group, nullptr) << "only the parts asked for";
  EXPECT_EQ(dacl, nullptr);
  auto* block = static_cast<BYTE*>(descriptor);
  EXPECT_TRUE(static_cast<BYTE*>(owner) > block && static_cast<BYTE*>(owner) < block + LocalSize(descriptor));
  LocalFree(descriptor);
}

TEST_F(AccessTest, WhatTheDefaultDescriptorGrantsWhom) {
  struct Case {
    const char* what;
    bool administrator;
    ACCESS_MASK access;
    bool opens;
  };
  constexpr Case cases[] = {
      {"an administrator, everything", true, PRINTER_ALL_ACCESS, true},
      {"an administrator, GENERIC_ALL", true, GENERIC_ALL, true},
      {"a user, use", false, PRINTER_ACCESS_USE, true},
      {"a user, GENERIC_READ", false, GENERIC_READ, true},
      {"a user, READ_CONTROL", false, READ_CONTROL, true},
      {"a user, everything", false, PRINTER_ALL_ACCESS, false},
      {"a user, GENERIC_ALL", false, GENERIC_ALL, false},
      {"a user, administration", false, PRINTER_ACCESS_ADMINISTER, false},
      {"a user, WRITE_DAC", false, WRITE_DAC, false},
      {"a user, DELETE", false, DELETE, false},
      {"anyone, the SACL", true, ACCESS_SYSTEM_SECURITY, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SetPosixAdministratorForTesting(c.administrator);
    EXPECT_EQ(Opens(c.access), c.opens);
  }
}

TEST_F(AccessTest, AnOrdinaryUserMayNotAdministerTheServer) {
  ActAsOrdinaryUser();
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax", MAXIMUM_ALLOWED));
  BYTE data[] = {1};
  EXPECT_EQ(SetPrinterDataW(printer.get(), const_cast<LPWSTR>(u"X"), REG_BINARY, data, 1),
            static_cast<DWORD>(ERROR_ACCESS_DENIED))
      << "the most a user gets is use and read";
  EXPECT_FALSE(DeletePrinter(printer.get()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  struct Case {
    const char* what;
    std::function<bool()> call;
  };
  const Case cases[] = {
      {"AddPrinterW", [] { return SpoolerMachine::Add(u"Other", platform::kFilePortName) != nullptr; }},
      {"AddStandardTcpIpPort", [] { return platform::AddStandardTcpIpPort(u"IP_x", u"192.0.2.1", 9100) != FALSE; }},
      {"AddLocalPort", [] { return platform::AddLocalPort(u"/tmp/x.prn") != FALSE; }},
      {"DeletePortByName", [] { return platform::DeletePortByName(u"FILE:") != FALSE; }},
      {"the server for administration", [] { return Opens(SERVER_ACCESS_ADMINISTER, u""); }},
      {"SetNamedSecurityInfoW", [] {
         std::vector<Entry> all = {{ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_ALL, kEveryone}};
         DWORD code = WriteDacl(&all);
         SetLastError(code);
         return code == ERROR_SUCCESS;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  EXPECT_TRUE(Opens(SERVER_ACCESS_ENUMERATE, u""));
  EXPECT_TRUE(Opens(READ_CONTROL, u",XcvPort FILE:")) << "the address lookup's XCV open works for users";
  EXPECT_EQ(ReadDacl().size(), 4u) << "Everyone may read the descriptor";
}

TEST_F(AccessTest, GrantingEveryoneGenericAllOpensThePrinterToUsers) {
  ActAsOrdinaryUser();
  ASSERT_FALSE(Opens(PRINTER_ALL_ACCESS));

  // What an administrator's printer-event code does: read the DACL, set a
  // SET_ACCESS entry for EVERYONE (the world SID, by SID) with inheritance
  // by objects and containers, write the DACL alone back.
  ActAsAdministrator();
  PACL old_dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(u"Fax", SE_PRINTER, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old_dacl,
                                  nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  EXPLICIT_ACCESS_W entry{};
  BuildExplicitAccessWithNameW(&entry, const_cast<LPWSTR>(u"EVERYONE"), GENERIC_ALL, SET_ACCESS,
                               SUB_CONTAINERS_AND_OBJECTS_INHERIT);
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  entry.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
  PACL new_dacl = nullptr;
  ASSERT_EQ(SetEntriesInAclW(1, &entry, old_dacl, &new_dacl), static_cast<DWORD>(ERROR_SUCCESS));
  std::u16string name = u"Fax";
  ASSERT_EQ(SetNamedSecurityInfoW(name.data(), SE_PRINTER, DACL_SECURITY_INFORMATION, nullptr, nullptr, new_dacl,
                                  nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  LocalFree(new_dacl);
  LocalFree(descriptor);
  FreeSid(everyone);

  // The entry reads back with its inheritance flags.
  PACL dacl = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(u"Fax", SE_PRINTER, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                  &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ULONG count = 0;
  PEXPLICIT_ACCESS_W entries = nullptr;
  ASSERT_EQ(GetExplicitEntriesFromAclW(dacl, &count, &entries), static_cast<DWORD>(ERROR_SUCCESS));
  const EXPLICIT_ACCESS_W* found = nullptr;
  for (ULONG i = 0; i < count; ++i) {
    if (SidText(entries[i].Trustee.ptstrName) == kEveryone) found = &entries[i];
  }
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->grfAccessPermissions, GENERIC_ALL);
  EXPECT_EQ(found->grfAccessMode, GRANT_ACCESS);
  EXPECT_EQ(found->grfInheritance, SUB_CONTAINERS_AND_OBJECTS_INHERIT);
  EXPECT_EQ(count, 4u) << "SET_ACCESS replaced Everyone's entry";
  LocalFree(entries);
  LocalFree(descriptor);

  ActAsOrdinaryUser();
  Printer printer;
  ASSERT_TRUE(printer.Open(u"Fax", PRINTER_ALL_ACCESS)) << GetLastError();
  BYTE data[] = {1};
  EXPECT_EQ(SetPrinterDataW(printer.get(), const_cast<LPWSTR>(u"X"), REG_BINARY, data, 1),
            static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(AccessTest, EntriesAreWalkedInOrder) {
  struct Case {
    const char* what;
    std::vector<Entry> dacl;
    bool administrator;
    ACCESS_MASK access;
    bool opens;
  };
  const Case cases[] = {
      {"a denied entry first beats a later allowed one",
       {{ACCESS_DENIED_ACE_TYPE, 0, PRINTER_ACCESS_ADMINISTER, kEveryone},
        {ACCESS_ALLOWED_ACE_TYPE, 0, PRINTER_ALL_ACCESS, kAdmins}},
       true, PRINTER_ALL_ACCESS, false},
      {"a denied entry after the allowed one is too late",
       {{ACCESS_ALLOWED_ACE_TYPE, 0, PRINTER_ALL_ACCESS, kAdmins},
        {ACCESS_DENIED_ACE_TYPE, 0, PRINTER_ACCESS_ADMINISTER, kEveryone}},
       true, PRINTER_ALL_ACCESS, true},
      {"a denied entry of a group the caller is not in",
       {{ACCESS_DENIED_ACE_TYPE, 0, PRINTER_ALL_ACCESS, kAdmins},
        {ACCESS_ALLOWED_ACE_TYPE, 0, PRINTER_ACCESS_USE, kUsers}},
       false, PRINTER_ACCESS_USE, true},
      {"rights add up over several entries",
       {{ACCESS_ALLOWED_ACE_TYPE, 0, PRINTER_ACCESS_USE, kEveryone},
        {ACCESS_ALLOWED_ACE_TYPE, 0, PRINTER_ACCESS_ADMINISTER, kUsers}},
       false, PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER, true},
      {"generic rights in an entry are mapped",
       {{ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_ALL, kUsers}}, false, PRINTER_ALL_ACCESS, true},
      {"an inherit-only entry does not apply to the printer",
       {{ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE, GENERIC_ALL, kEveryone}},
       true, PRINTER_ACCESS_USE, false},
      {"an empty DACL grants nothing", {}, true, PRINTER_ACCESS_USE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(WriteDaclAsOwner(&c.dacl), static_cast<DWORD>(ERROR_SUCCESS));
    platform::SetPosixAdministratorForTesting(c.administrator);
    EXPECT_EQ(Opens(c.access), c.opens);
  }
  // A null DACL lets everyone in.
  ASSERT_EQ(WriteDaclAsOwner(nullptr), static_cast<DWORD>(ERROR_SUCCESS));
  ActAsOrdinaryUser();
  EXPECT_TRUE(Opens(PRINTER_ALL_ACCESS));
}

TEST_F(AccessTest, TheNamedSecurityCallsCheckWhatTheyAreGiven) {
  std::u16string fax = u"Fax";
  std::u16string missing = u"Nobody";
  Bytes bad_acl = BuildAcl({{ACCESS_ALLOWED_ACE_TYPE, 0, 1, kEveryone}});
  bad_acl[0] = 9;
  Bytes bad_sid = spooler_test::SidFromText(kSystem);
  bad_sid[0] = 2;
  PACL dacl = nullptr;
  struct Case {
    const char* what;
    DWORD code;
    DWORD expected;
  };
  const Case cases[] = {
      {"an unknown printer",
       GetNamedSecurityInfoW(missing.c_str(), SE_PRINTER, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
       ERROR_INVALID_PRINTER_NAME},
      {"the server is not a printer",
       GetNamedSecurityInfoW(u"", SE_PRINTER, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                             nullptr),
       ERROR_INVALID_PRINTER_NAME},
      {"parts without a descriptor to hold them",
       GetNamedSecurityInfoW(fax.c_str(), SE_PRINTER, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                             nullptr),
       ERROR_INVALID_PARAMETER},
      {"the SACL",
       GetNamedSecurityInfoW(fax.c_str(), SE_PRINTER, SACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                             nullptr),
       ERROR_NOT_SUPPORTED},
      {"a registry key",
       GetNamedSecurityInfoW(u"MACHINE\\SOFTWARE", SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
       ERROR_NOT_SUPPORTED},
      {"a malformed DACL",
       SetNamedSecurityInfoW(fax.data(), SE_PRINTER, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                             reinterpret_cast<PACL>(bad_acl.data()), nullptr),
       ERROR_INVALID_ACL},
      {"a malformed owner",
       SetNamedSecurityInfoW(fax.data(), SE_PRINTER, OWNER_SECURITY_INFORMATION, bad_sid.data(), nullptr, nullptr,
                             nullptr),
       ERROR_INVALID_SID},
      {"no owner for the owner", SetNamedSecurityInfoW(fax.data(), SE_PRINTER, OWNER_SECURITY_INFORMATION, nullptr,
                                                       nullptr, nullptr, nullptr),
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.code, c.expected);
  }
  EXPECT_EQ(ReadDacl().size(), 4u) << "nothing was changed";

  // A new owner reads back.
  Bytes admins = spooler_test::SidFromText(kAdmins);
  ASSERT_EQ(SetNamedSecurityInfoW(fax.data(), SE_PRINTER, OWNER_SECURITY_INFORMATION, admins.data(), nullptr, nullptr,
                                  nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(fax.c_str(), SE_PRINTER, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                  nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(SidText(owner), kAdmins);
  LocalFree(descriptor);
  EXPECT_EQ(ReadDacl().size(), 4u) << "an owner change keeps the DACL";
}

// ---------------------------------------------------------------------------
// RevertToPrinterSelf and ImpersonatePrinterClient.

TEST_F(AccessTest, RevertToPrinterSelfMakesOnlyThisThreadTheSystemAccount) {
  ActAsOrdinaryUser();
  ASSERT_FALSE(platform::IsLocalSystemAccount());
  ASSERT_FALSE(Opens(PRINTER_ALL_ACCESS));

  HANDLE outer = RevertToPrinterSelf();
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(platform::IsLocalSystemAccount());
  EXPECT_EQ(Narrow(platform::CurrentAccountName().c_str()), "SYSTEM");
  EXPECT_TRUE(Opens(PRINTER_ALL_ACCESS)) << "SYSTEM administers every printer";
  bool other_thread_is_system = true;
  std::thread([&] { other_thread_is_system = platform::IsLocalSystemAccount(); }).join();
  EXPECT_FALSE(other_thread_is_system);

  // Nested: the inner token gives back SYSTEM, the outer one the user.
  HANDLE inner = RevertToPrinterSelf();
  ASSERT_NE(inner, nullptr);
  ASSERT_TRUE(ImpersonatePrinterClient(inner));
  EXPECT_TRUE(platform::IsLocalSystemAccount());
  ASSERT_TRUE(ImpersonatePrinterClient(outer));
  EXPECT_FALSE(platform::IsLocalSystemAccount());
  EXPECT_FALSE(Opens(PRINTER_ALL_ACCESS));

  // A token is given back once; nothing else is a token.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE not_tokens[] = {outer, event, nullptr, reinterpret_cast<HANDLE>(0x5F000000)};
  for (HANDLE handle : not_tokens) {
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(handle));
    EXPECT_FALSE(ImpersonatePrinterClient(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  EXPECT_FALSE(platform::IsLocalSystemAccount());
  CloseHandle(event);
}

TEST_F(AccessTest, AJobMayBeCancelledByItsOwnerOrAnAdministrator) {
  ActAsOrdinaryUser();
  std::u16string out = platform::FromPath(machine_.path() / "out.prn");
  auto start = [&](Printer& printer) {
    std::u16string doc = u"Doc";
    DOC_INFO_1W info{doc.data(), out.data(), nullptr};
    return StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&info));
  };

  // A job of the system account, started between Revert and Impersonate.
  Printer system_writer;
  HANDLE token = RevertToPrinterSelf();
  ASSERT_TRUE(system_writer.Open(u"Fax"));
  DWORD system_job = start(system_writer);
  ASSERT_NE(system_job, 0u);
  ASSERT_TRUE(ImpersonatePrinterClient(token));
  Printer user_writer;
  ASSERT_TRUE(user_writer.Open(u"Fax"));
  DWORD user_job = start(user_writer);
  ASSERT_NE(user_job, 0u);

  Printer user;
  ASSERT_TRUE(user.Open(u"Fax", PRINTER_ACCESS_USE));
  Bytes info(1024);
  DWORD needed = 0;
  ASSERT_TRUE(GetJobW(user.get(), system_job, 1, info.data(), 1024, &needed));
  EXPECT_EQ(Narrow(reinterpret_cast<JOB_INFO_1W*>(info.data())->pUserName), "SYSTEM");

  EXPECT_FALSE(SetJobW(user.get(), system_job, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(SetJobW(user.get(), user_job, 0, nullptr, JOB_CONTROL_CANCEL)) << GetLastError();
  ActAsAdministrator();
  Printer admin;
  ASSERT_TRUE(admin.Open(u"Fax", PRINTER_ALL_ACCESS));
  EXPECT_TRUE(SetJobW(admin.get(), system_job, 0, nullptr, JOB_CONTROL_CANCEL)) << GetLastError();
}

}  // namespace
