// The property-sheet frame: which page gets which notification when the
// user switches tabs, applies, confirms or cancels, and what the sheet
// answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/unicode.h"
#include "platform/propsheet/prsht.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_queue.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"

namespace {

using platform::propsheet::kSheetFrameTemplate;
using platform::user::ScopedDialogUser;
using platform::user::ScriptedDialogUser;
using platform::user::UserClick;
using platform::user::UserSelectTab;

// Dialog template ids of the two pages in this module's resources.
constexpr WORD kFirstPage = 200;
constexpr WORD kSecondPage = 201;

// What the pages saw, in order ("0 init", "1 apply ok", ...), and how they answer.
struct PageLog {
  std::vector<std::string> events;
  // Indexed by the page index carried in the record's lParam; written back as the PSN_APPLY
  // answer.
  LRESULT apply_answer[2] = {PSNRET_NOERROR, PSNRET_NOERROR};
  // Answer to PSN_KILLACTIVE: TRUE keeps the page from being left.
  BOOL refuse_leave[2] = {FALSE, FALSE};
};
PageLog* g_log = nullptr;

std::string NotificationName(UINT code, LPARAM lparam) {
  if (code == PSN_SETACTIVE) return "setactive";
  if (code == PSN_KILLACTIVE) return "killactive";
  // A nonzero lParam marks the apply that closes the sheet (OK), logged as "apply ok"; the Apply
  // button gives plain "apply".
  if (code == PSN_APPLY) return lparam ? "apply ok" : "apply";
  if (code == PSN_RESET) return "reset";
  if (code == PSN_QUERYCANCEL) return "querycancel";
  if (code == PSN_HELP) return "help";
  return "other";
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM /*wparam*/, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
    // Later notifications do not carry the record, so the index is kept in DWLP_USER.
    SetWindowLongPtrW(page, DWLP_USER, record->lParam);
    g_log->events.push_back(std::to_string(record->lParam) + " init");
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const auto* notify = reinterpret_cast<const PSHNOTIFY*>(lparam);
  const LONG_PTR index = GetWindowLongPtrW(page, DWLP_USER);
  // Only notifications sent by the sheet frame, the page's parent, are logged and answered.
  if (notify->hdr.hwndFrom != GetParent(page)) return FALSE;
  g_log->events.push_back(std::to_string(index) + " " + NotificationName(notify->hdr.code, notify->lParam));
  LRESULT answer = 0;
  // The index is only ever 0 or 1, matching the two-entry arrays.
  if (notify->hdr.code == PSN_APPLY) answer = g_log->apply_answer[index];
  if (notify->hdr.code == PSN_KILLACTIVE) answer = g_log->refuse_leave[index];
  // The answer travels in DWLP_MSGRESULT; returning TRUE marks the message as handled.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
  return TRUE;
}

// The title is either a string or a MAKEINTRESOURCEW id; it is used only with PSP_USETITLE.
PROPSHEETPAGEW PageRecord(WORD template_id, LPARAM index, DWORD flags = 0, LPCWSTR title = nullptr) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof(page);
  page.dwFlags = flags;
  page.hInstance = GetModuleHandleW(nullptr);
  page.pszTemplate = MAKEINTRESOURCEW(template_id);
  page.pszTitle = title;
  page.pfnDlgProc = PageProc;
  page.lParam = index;
  return page;
}

// With PSH_PROPTITLE the frame caption becomes "Fax Properties", as the apply-button test checks.
INT_PTR RunSheet(PROPSHEETPAGEW (&pages)[2], DWORD flags = 0) {
  HPROPSHEETPAGE handles[2] = {CreatePropertySheetPageW(&pages[0]), CreatePropertySheetPageW(&pages[1])};
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  header.dwFlags = flags;
  header.pszCaption = u"Fax";
  header.nPages = 2;
  header.phpage = handles;
  return PropertySheetW(&header);
}

// The dialog the visit receives is the frame itself.
HWND Frame(HWND dialog) { return dialog; }
HWND Tab(HWND frame) { return GetDlgItem(frame, IDC_PROPSHEET_TAB); }
// The current page window is what PSM_CHANGED and PSM_UNCHANGED take as wParam.
HWND Current(HWND frame) { return reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0)); }

// One scenario: what the user does on the frame, and what the pages then saw.
struct Scenario {
  const char* name;
  std::vector<std::string> user;  // "tab N", "ok", "cancel", "apply", "change"
  DWORD first_flags;
  LRESULT first_apply_answer;
  // PropertySheetW's return: 1 when any apply went through, 0 otherwise.
  INT_PTR result;
  std::vector<std::string> events;
};

// An unknown step does nothing.
void Act(HWND frame, const std::string& step) {
  if (step == "tab 1") UserSelectTab(Tab(frame), 1);
  if (step == "tab 0") UserSelectTab(Tab(frame), 0);
  if (step == "ok") UserClick(GetDlgItem(frame, IDOK));
  if (step == "cancel") UserClick(GetDlgItem(frame, IDCANCEL));
  if (step == "apply") UserClick(GetDlgItem(frame, IDC_PROPSHEET_APPLY));
  if (step == "change") SendMessageW(frame, PSM_CHANGED, reinterpret_cast<WPARAM>(Current(frame)), 0);
}

TEST(PropertySheet, NotifiesPagesAsTheUserMovesThroughTheSheet) {
  // For "tab 1, ok": leaving page 0 sends killactive, page 1 is then made and activated, OK sends
  // killactive to page 1 alone, and apply goes to every made page in order 0 then 1. A page never
  // shown is never made, so it is neither applied nor reset. Cancel sends querycancel to the
  // current page and then reset to each made page. After Apply, a later cancel still returns 1.
  // PSNRET_INVALID reactivates page 0 and keeps the sheet open.
  const Scenario scenarios[] = {
      {"ok on the first page: only the made page applies",
       {"ok"}, 0, PSNRET_NOERROR, 1,
       {"0 init", "0 setactive", "0 killactive", "0 apply ok"}},
      {"second page shown, then ok: both apply in page order",
       {"tab 1", "ok"}, 0, PSNRET_NOERROR, 1,
       {"0 init", "0 setactive", "0 killactive", "1 init", "1 setactive", "1 killactive", "0 apply ok",
        "1 apply ok"}},
      {"cancel resets the made pages and applies nothing",
       {"tab 1", "cancel"}, 0, PSNRET_NOERROR, 0,
       {"0 init", "0 setactive", "0 killactive", "1 init", "1 setactive", "1 querycancel", "0 reset", "1 reset"}},
      {"apply then cancel: the sheet ends as applied",
       {"change", "apply", "cancel"}, 0, PSNRET_NOERROR, 1,
       {"0 init", "0 setactive", "0 killactive", "0 apply", "0 querycancel", "0 reset"}},
      {"a premature page is made at once and applies unseen",
       {"ok"}, 0, PSNRET_NOERROR, 1,
       {"1 init", "0 init", "0 setactive", "0 killactive", "0 apply ok", "1 apply ok"}},
      {"an invalid apply keeps the sheet open until cancel",
       {"ok", "cancel"}, 0, PSNRET_INVALID, 0,
       {"0 init", "0 setactive", "0 killactive", "0 apply ok", "0 setactive", "0 querycancel", "0 reset"}},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    PageLog log;
    g_log = &log;
    log.apply_answer[0] = scenario.first_apply_answer;
    // PSP_PREMATURE is chosen from the scenario's name, so that word must stay in it.
    const bool premature = std::string(scenario.name).find("premature") != std::string::npos;
    PROPSHEETPAGEW pages[2] = {PageRecord(kFirstPage, 0, scenario.first_flags),
                               PageRecord(kSecondPage, 1, premature ? PSP_PREMATURE : 0)};
    ScriptedDialogUser user;
    user.On(kSheetFrameTemplate, [&](HWND frame) {
      // All steps run inside the one visit, while the frame is up.
      for (const std::string& step : scenario.user) Act(Frame(frame), step);
    });
    ScopedDialogUser in_force(user);
    EXPECT_EQ(RunSheet(pages), scenario.result);
    EXPECT_EQ(log.events, scenario.events);
    EXPECT_TRUE(user.unexpected().empty());
  }
  g_log = nullptr;
}

// Switching tabs gets killactive refused, so the tab stays at 0. OK is refused the same way, so
// there is no apply and the frame stays visible. Once page 0 allows leaving, the second OK
// applies: three killactive and one "apply ok" in all.
TEST(PropertySheet, PageThatRefusesToBeLeftKeepsItsTabAndStopsOk) {
  PageLog log;
  g_log = &log;
  log.refuse_leave[0] = TRUE;
  PROPSHEETPAGEW pages[2] = {PageRecord(kFirstPage, 0), PageRecord(kSecondPage, 1)};
  ScriptedDialogUser user;
  INT_PTR shown_tab = -1;
  user.On(kSheetFrameTemplate, [&](HWND frame) {
    UserSelectTab(Tab(frame), 1);
    shown_tab = SendMessageW(Tab(frame), TCM_GETCURSEL, 0, 0);
    UserClick(GetDlgItem(frame, IDOK));
    EXPECT_TRUE(IsWindowVisible(frame));
    log.refuse_leave[0] = FALSE;
    UserClick(GetDlgItem(frame, IDOK));
  });
  ScopedDialogUser in_force(user);
  EXPECT_EQ(RunSheet(pages), 1);
  EXPECT_EQ(shown_tab, 0);
  EXPECT_EQ(log.events, (std::vector<std::string>{"0 init", "0 setactive", "0 killactive", "0 killactive",
                                                  "0 killactive", "0 apply ok"}));
  g_log = nullptr;
}

TEST(PropertySheet, ApplyButtonFollowsTheChangedMarksAndTheHeaderFlags) {
  PageLog log;
  g_log = &log;
  PROPSHEETPAGEW pages[2] = {PageRecord(kFirstPage, 0, PSP_USETITLE, u"Paper"),
                             PageRecord(kSecondPage, 1, PSP_USETITLE, MAKEINTRESOURCEW(400))};
  ScriptedDialogUser user;
  user.On(kSheetFrameTemplate, [&](HWND frame) {
    HWND apply = GetDlgItem(frame, IDC_PROPSHEET_APPLY);
    // Apply starts disabled, follows the changed mark on and off, and is disabled again once
    // clicked.
    EXPECT_FALSE(IsWindowEnabled(apply));
    SendMessageW(frame, PSM_CHANGED, reinterpret_cast<WPARAM>(Current(frame)), 0);
    EXPECT_TRUE(IsWindowEnabled(apply));
    SendMessageW(frame, PSM_UNCHANGED, reinterpret_cast<WPARAM>(Current(frame)), 0);
    EXPECT_FALSE(IsWindowEnabled(apply));
    SendMessageW(frame, PSM_CHANGED, reinterpret_cast<WPARAM>(Current(frame)), 0);
    UserClick(apply);
    EXPECT_FALSE(IsWindowEnabled(apply));
    WCHAR text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(Tab(frame), TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(platform::WideView(text), u"Paper");
    SendMessageW(Tab(frame), TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(platform::WideView(text), u"Titled by id");
    GetWindowTextW(frame, text, 64);
    EXPECT_EQ(platform::WideView(text), u"Fax Properties");
    UserClick(GetDlgItem(frame, IDOK));
  });
  ScopedDialogUser in_force(user);
  EXPECT_EQ(RunSheet(pages, PSH_PROPTITLE), 1);

  // Without an Apply button the frame shows none.
  log = PageLog{};
  PROPSHEETPAGEW plain[2] = {PageRecord(kFirstPage, 0), PageRecord(kSecondPage, 1)};
  ScriptedDialogUser second;
  second.On(kSheetFrameTemplate, [&](HWND frame) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(frame, IDC_PROPSHEET_APPLY)));
    WCHAR text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(Tab(frame), TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    // Without PSP_USETITLE, the tab reads "Second".
    EXPECT_EQ(platform::WideView(text), u"Second");
    UserClick(GetDlgItem(frame, IDCANCEL));
  });
  ScopedDialogUser second_in_force(second);
  // PSH_NOAPPLYNOW hides Apply; cancelling without an apply gives 0.
  EXPECT_EQ(RunSheet(plain, PSH_NOAPPLYNOW), 0);
  g_log = nullptr;
}

TEST(PropertySheet, RefusesBadPagesAndHeaders) {
  PROPSHEETPAGEW page = PageRecord(kFirstPage, 0);
  // A page without a dialog procedure is refused.
  page.pfnDlgProc = nullptr;
  EXPECT_EQ(CreatePropertySheetPageW(&page), nullptr);
  page = PageRecord(kFirstPage, 0);
  // A dwSize below sizeof(PROPSHEETPAGEW) is refused.
  page.dwSize = 40;
  EXPECT_EQ(CreatePropertySheetPageW(&page), nullptr);
  page.dwSize = sizeof(page);
  HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(DestroyPropertySheetPage(handle));
  // A handle can be destroyed only once; the second call on it fails.
  EXPECT_FALSE(DestroyPropertySheetPage(handle));

  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  // A header with no pages fails with -1.
  EXPECT_EQ(PropertySheetW(&header), -1);
  HPROPSHEETPAGE stale[1] = {handle};
  header.nPages = 1;
  header.phpage = stale;
  // A freed handle among the pages also makes the sheet fail with -1.
  EXPECT_EQ(PropertySheetW(&header), -1);
}

}  // namespace
