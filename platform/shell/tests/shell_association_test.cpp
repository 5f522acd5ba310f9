#include "platform/shell/shell_association.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "classes_default.h"
#include "launch_test_support.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/registry.h"
#include "shell_association_xdg.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

using testing::FakeDesktop;

// Writes the default value of HKEY_CLASSES_ROOT\<path>.
using platform::testing::SetClassesDefault;

// The executable AssocQueryStringW answers (ASSOCF_NOTRUNCATE, a
// 260-character buffer), or nullopt with the HRESULT it gave instead.
struct Answer {
  HRESULT result;
  std::optional<std::string> executable;
};
Answer QueryExecutable(const char16_t* association, const char16_t* verb = u"open") {
  WCHAR out[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  HRESULT result = AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, association, verb, out, &size);
  if (result != S_OK) return {result, std::nullopt};
  EXPECT_EQ(size, WideLength(out) + 1);  // the length with its terminator
  return {result, Utf16ToUtf8(out)};
}

// A registry as the tests below expect it: .txt opened by an editor, .log
// by a viewer whose command is expanded, and a ProgID with several verbs.
void RegisterTestClasses() {
  SetClassesDefault(u".txt", u"txtfile");
  SetClassesDefault(u"txtfile\\shell\\open\\command", u"\"/opt/edit tools/editor\" \"%1\"");
  SetClassesDefault(u"txtfile\\shell\\print\\command", u"/opt/print/printer -p \"%1\"");
  SetClassesDefault(u".log", u"logfile");
  SetClassesDefault(u"logfile\\shell\\open\\command", u"%NORVANE_TEST_TOOLS%/viewer %1", REG_EXPAND_SZ);
  SetClassesDefault(u"logfile\\shell", u"edit");
  SetClassesDefault(u"logfile\\shell\\edit\\command", u"/opt/edit/quick %1");
  SetClassesDefault(u".empty", u"");
  SetClassesDefault(u".dangling", u"nosuchclass");
  SetClassesDefault(u".nocommand", u"nocommandfile");
  SetClassesDefault(u"nocommandfile\\shell\\open", u"");
}

TEST(AssocQueryString, RegistryNamesTheCommandsFirstToken) {
  testing::TempMachineRoot root;
  testing::ScopedEnvironmentVariable tools("NORVANE_TEST_TOOLS", "/opt/tools");
  RegisterTestClasses();
  struct Case {
    const char16_t* association;
    const char16_t* verb;
    std::optional<std::string> executable;
  };
  const Case cases[] = {
      {u".txt", u"open", "/opt/edit tools/editor"},  // quoted, with a blank inside
      {u".TXT", u"OPEN", "/opt/edit tools/editor"},  // names are not case-sensitive
      {u".txt", u"print", "/opt/print/printer"},     // unquoted: the first blank ends it
      {u"txtfile", u"open", "/opt/edit tools/editor"},  // a ProgID directly
      {u".log", u"open", "/opt/tools/viewer"},       // REG_EXPAND_SZ is expanded
      {u".log", nullptr, "/opt/edit/quick"},         // no verb: the ProgID's default verb
      {u".txt", nullptr, "/opt/edit tools/editor"},  // ... or "open" when it names none
      {u".txt", u"edit", std::nullopt},              // a verb it does not have
      {u".empty", u"open", std::nullopt},            // no ProgID
      {u".dangling", u"open", std::nullopt},         // a ProgID that is not there
      {u".nocommand", u"open", std::nullopt},        // a verb without a command
      {u".unknown", u"open", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.association) + " " + (c.verb ? Utf16ToUtf8(c.verb) : "(null)"));
    Answer answer = QueryExecutable(c.association, c.verb);
    EXPECT_EQ(answer.executable, c.executable);
    if (!c.executable) {
      EXPECT_EQ(answer.result, kNoAssociationResult);
    }
  }
}

TEST(AssocQueryString, AnswersByTheBufferProtocol) {
  testing::TempMachineRoot root;
  RegisterTestClasses();
  const std::u16string path = u"/opt/edit tools/editor";  // 22 characters
  struct Case {
    const char* name;
    ASSOCF flags;
    bool null_buffer;
    DWORD size;
    HRESULT result;
    DWORD size_after;
    std::u16string text_after;
  };
  const Case cases[] = {
      {"fits exactly", ASSOCF_NOTRUNCATE, false, 23, S_OK, 23, path},
      {"size query", ASSOCF_NOTRUNCATE, true, 0, S_FALSE, 23, u""},
      {"one short, not truncated", ASSOCF_NOTRUNCATE, false, 22, E_POINTER, 23, u"untouched"},
      {"one short, truncated", ASSOCF_NONE, false, 22, E_POINTER, 22, path.substr(0, 21)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WCHAR> out(64, 0);
    std::copy_n(u"untouched", 10, out.begin());
    DWORD size = c.size;
    EXPECT_EQ(AssocQueryStringW(c.flags, ASSOCSTR_EXECUTABLE, u".txt", u"open", c.null_buffer ? nullptr : out.data(),
                                &size),
              c.result);
    EXPECT_EQ(size, c.size_after);
    if (!c.null_buffer) {
      EXPECT_EQ(std::u16string(out.data()), c.text_after);
    }
  }
}

TEST(AssocQueryString, RefusesWhatItDoesNotAnswer) {
  testing::TempMachineRoot root;
  RegisterTestClasses();
  WCHAR out[MAX_PATH];
  DWORD size = MAX_PATH;
  EXPECT_EQ(AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, u".txt", u"open", out, &size), E_INVALIDARG);
  EXPECT_EQ(AssocQueryStringW(0x1, ASSOCSTR_EXECUTABLE, u".txt", u"open", out, &size), E_INVALIDARG);
  EXPECT_EQ(AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, nullptr, u"open", out, &size), E_INVALIDARG);
  EXPECT_EQ(AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, u"", u"open", out, &size), E_INVALIDARG);
  EXPECT_EQ(AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, u".txt", u"open", out, nullptr), E_INVALIDARG);
}

TEST(AssocQueryString, DesktopDefaultApplicationAnswersWhatTheRegistryDoesNot) {
  testing::TempMachineRoot root;
  FakeDesktop desktop({{"text/html", "browser.desktop"},
                       {"image/png", "viewer.desktop"},
                       {"application/pdf", "../../outside.desktop"},
                       {"image/jpeg", "missing.desktop"},
                       {"image/tiff", "noexec.desktop"}});
  desktop.AddEntry(true, "browser.desktop",
                   "[Desktop Action new]\nExec=/wrong/group\n[Desktop Entry]\r\nName=Browser\r\n"
                   "Exec=\"/opt/web browser/run\" --new-window %u\r\n");
  desktop.AddEntry(false, "browser.desktop", "[Desktop Entry]\nExec=/shadowed/by/home\n");
  desktop.AddEntry(false, "viewer.desktop", "[Desktop Entry]\nExec = imageview %F\n");
  desktop.AddEntry(false, "noexec.desktop", "[Desktop Entry]\nName=No program\n");
  std::filesystem::path viewer = desktop.WriteProgram("imageview", "#!/bin/sh\n");
  struct Case {
    const char16_t* association;
    std::optional<std::string> executable;
  };
  const Case cases[] = {
      {u".html", "/opt/web browser/run"},  // the user's entry hides the system's
      {u".htm", "/opt/web browser/run"},
      {u".HTML", "/opt/web browser/run"},
      {u".png", viewer.string()},          // a bare program name is found on PATH
      {u".pdf", std::nullopt},             // an answer that is no plain entry name
      {u".jpg", std::nullopt},             // an entry that does not exist
      {u".tif", std::nullopt},             // an entry without Exec
      {u".gif", std::nullopt},             // xdg-mime knows no default
      {u".nomime", std::nullopt},          // no MIME type to ask for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.association));
    Answer answer = QueryExecutable(c.association);
    EXPECT_EQ(answer.executable, c.executable);
    if (!c.executable) {
      EXPECT_EQ(answer.result, kNoAssociationResult);
    }
  }
  // Only the "open" verb is the desktop's.
  EXPECT_EQ(QueryExecutable(u".html", u"print").executable, std::nullopt);
  // The registry is asked first.
  SetClassesDefault(u".html", u"htmlfile");
  SetClassesDefault(u"htmlfile\\shell\\open\\command", u"/opt/registered/browser %1");
  EXPECT_EQ(QueryExecutable(u".html").executable, "/opt/registered/browser");
}

TEST(AssocQueryString, DesktopQueryThatHangsIsNoAnswer) {
  testing::TempMachineRoot root;
  FakeDesktop desktop({{"text/html", "hang"}});
  testing::SetAssociationQueryTimeoutForTesting(200);
  Answer answer = QueryExecutable(u".html");
  testing::SetAssociationQueryTimeoutForTesting(0);
  EXPECT_EQ(answer.result, kNoAssociationResult);
}

TEST(AssocQueryString, NoDesktopToolIsNoAnswer) {
  testing::TempMachineRoot root;
  testing::TempFolder empty;
  testing::ScopedEnvironmentVariable path("PATH", empty.path().string());
  EXPECT_EQ(QueryExecutable(u".html").result, kNoAssociationResult);
}

TEST(DesktopEntry, ExecProgramIsTheFirstTokenUnquotedWithoutFieldCodes) {
  struct Case {
    const char* exec;
    std::optional<std::string> program;
  };
  const Case cases[] = {
      {"firefox %u", "firefox"},
      {"  /usr/bin/firefox --new-window %U", "/usr/bin/firefox"},
      {"\"/opt/my app/run\" %F", "/opt/my app/run"},
      {"\"/opt/a\\\\\\\\b\\\\\"c\"", "/opt/a\\b\"c"},  // string escape, then quoting escape
      {"/opt/a\\sb", "/opt/a"},                        // \s is a blank, which ends the token
      {"100%%tool --x", "100%tool"},
      {"%k/run", "/run"},
      {"%u", std::nullopt},
      {"", std::nullopt},
      {"\"\" x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec);
    EXPECT_EQ(internal::ExecProgram(c.exec), c.program);
  }
}

TEST(DesktopEntry, ExecIsReadFromTheDesktopEntryGroupOnly) {
  struct Case {
    const char* text;
    std::optional<std::string> exec;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nExec=a b\n", "a b"},
      {"# comment\n[Desktop Entry]\nName=x\nExec = spaced \n", "spaced"},
      {"[Desktop Entry]\r\nExec=crlf %u\r\n", "crlf %u"},
      {"[Desktop Action x]\nExec=action\n[Desktop Entry]\nExec=entry\n", "entry"},
      {"[Desktop Entry]\nExec=first\nExec=second\n", "first"},
      {"[Desktop Entry]\nExecutable=no\nTryExec=no\n", std::nullopt},
      {"Exec=outside\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(internal::DesktopEntryExec(c.text), c.exec);
  }
}

}  // namespace
}  // namespace platform
