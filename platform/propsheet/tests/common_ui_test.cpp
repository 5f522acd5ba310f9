// The common property-sheet UI: the order of the reasons a plug-in's
// callback is driven through, the results its pages set, and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/propsheet/compstui.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_queue.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"

namespace {

using platform::propsheet::kSheetFrameTemplate;
using platform::user::ScopedDialogUser;
using platform::user::ScriptedDialogUser;
using platform::user::UserClick;

// A plug-in of the tests: what its callback saw, and how it answers.
struct Plugin {
  // One entry per callback call, in call order; the init entry carries lParamInit, and the header
  // entry carries cbSize and the UserData that init left.
  std::vector<std::string> reasons;
  std::vector<LRESULT> results_set;
  // Returned from the init reason; the tests set -1 to make init fail.
  LONG init_answer = 1;
  bool add_page = true;
  WORD header_flags = 0;
  // Stays -1 unless the destroy reason runs, so a run that never destroys fails both the TRUE and
  // the FALSE checks.
  LPARAM destroy_param = -1;
  // The record of the latest call, which ResultPage needs to reach the sheet's function during an
  // apply.
  PROPSHEETUI_INFO* info = nullptr;
  PROPSHEETUI_INFO kept{};  // a copy of the last record the callback got
};
// The callbacks have no other route to the test's Plugin; each test points this at a local and
// clears it before the local dies.
Plugin* g_plugin = nullptr;

// The page's apply sets the result, as a driver's page does.
INT_PTR CALLBACK ResultPage(HWND page, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) return TRUE;
  // On PSN_APPLY the page reports CPSUI_OK through the sheet, which is why "result" precedes
  // "destroy" in the OK case.
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lparam)->code == PSN_APPLY) {
    g_plugin->info->pfnComPropSheet(g_plugin->info->hComPropSheet, CPSFUNC_SET_RESULT, CPSUI_OK, 0);
    // PSNRET_NOERROR lets the apply succeed, so OK can close the sheet.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
  }
  return FALSE;
}

LONG CALLBACK PluginSheets(PROPSHEETUI_INFO* info, LPARAM lparam) {
  g_plugin->info = info;
  // A copy outlives the call, so a test can use the handle after CommonPropertySheetUIW has
  // returned.
  g_plugin->kept = *info;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      g_plugin->reasons.push_back("init " + std::to_string(info->lParamInit));
      // With add_page false, init adds nothing, which the sheet treats as a failed init.
      if (g_plugin->add_page) {
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof(page);
        page.hInstance = GetModuleHandleW(nullptr);
        page.pszTemplate = MAKEINTRESOURCEW(200);
        page.pfnDlgProc = ResultPage;
        EXPECT_NE(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                        reinterpret_cast<LPARAM>(&page), 0),
                  0);
        EXPECT_EQ(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0), 1);
      }
      // The header reason reads this back: in "header 40 77", 40 is the header's cbSize and 77
      // this value.
      info->UserData = 77;
      return g_plugin->init_answer;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam);
      g_plugin->reasons.push_back("header " + std::to_string(header->cbSize) + " " + std::to_string(info->UserData));
      header->Flags = g_plugin->header_flags;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* set = reinterpret_cast<SETRESULT_INFO*>(lparam);
      g_plugin->reasons.push_back("result");
      g_plugin->results_set.push_back(set->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      g_plugin->reasons.push_back("destroy");
      g_plugin->destroy_param = lparam;
      return 1;
  }
  // Any other reason answers 0.
  return 0;
}

TEST(CommonPropertySheet, DrivesThePluginThroughItsReasons) {
  struct Case {
    const char* name;
    int button;
    LONG answer;
    std::vector<std::string> reasons;
  };
  const Case cases[] = {
      {"ok: the page's result reaches the plug-in at once", IDOK, CPSUI_OK,
       {"init 5", "header 40 77", "result", "destroy"}},
      {"cancel: no result is set", IDCANCEL, CPSUI_CANCEL, {"init 5", "header 40 77", "destroy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plugin plugin;
    g_plugin = &plugin;
    ScriptedDialogUser user;
    user.On(kSheetFrameTemplate, [&](HWND frame) { UserClick(GetDlgItem(frame, c.button)); });
    ScopedDialogUser in_force(user);
    DWORD result = 99;
    // lParamInit 5 shows up as "init 5"; the return and *result both give CPSUI_OK only when a
    // page applied.
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, PluginSheets, 5, &result), c.answer);
    EXPECT_EQ(result, static_cast<DWORD>(c.answer));
    EXPECT_EQ(plugin.reasons, c.reasons);
    // After a sheet that was shown, destroy gets TRUE.
    EXPECT_EQ(plugin.destroy_param, TRUE);
    EXPECT_TRUE(user.unexpected().empty());
  }
  g_plugin = nullptr;
}

TEST(CommonPropertySheet, NoApplyFlagHidesTheApplyButton) {
  Plugin plugin;
  g_plugin = &plugin;
  // The header flags are read before the frame is shown, so Apply is already hidden when the visit
  // checks it.
  plugin.header_flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
  bool apply_shown = true;
  ScriptedDialogUser user;
  user.On(kSheetFrameTemplate, [&](HWND frame) {
    apply_shown = IsWindowVisible(GetDlgItem(frame, IDC_PROPSHEET_APPLY));
    UserClick(GetDlgItem(frame, IDCANCEL));
  });
  ScopedDialogUser in_force(user);
  // A null result pointer is accepted.
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, PluginSheets, 0, nullptr), CPSUI_CANCEL);
  EXPECT_FALSE(apply_shown);
  g_plugin = nullptr;
}

TEST(CommonPropertySheet, FailedInitShowsNothingAndStillDestroys) {
  const struct {
    const char* name;
    LONG init_answer;
    bool add_page;
  } cases[] = {{"init answers -1", -1, true}, {"init adds no page", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Plugin plugin;
    g_plugin = &plugin;
    plugin.init_answer = c.init_answer;
    plugin.add_page = c.add_page;
    ScriptedDialogUser user;  // no visit: a sheet shown would be unexpected
    ScopedDialogUser in_force(user);
    DWORD result = 99;
    // Both a -1 init answer and an init that adds no page end this way, with *result set to
    // CPSUI_CANCEL and destroy still called, with FALSE.
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, PluginSheets, 0, &result), ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
    EXPECT_EQ(plugin.reasons, (std::vector<std::string>{"init 0", "destroy"}));
    EXPECT_EQ(plugin.destroy_param, FALSE);
    EXPECT_TRUE(user.visited().empty());
  }
  // A null callback is refused with its own error.
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, nullptr), ERR_CPSUI_NULL_PFNPROPSHEETUI);
  g_plugin = nullptr;
}

TEST(CommonPropertySheet, HandleKeptPastTheSheetIsRefused) {
  Plugin plugin;
  g_plugin = &plugin;
  ScriptedDialogUser user;
  user.On(kSheetFrameTemplate, [&](HWND frame) { UserClick(GetDlgItem(frame, IDCANCEL)); });
  ScopedDialogUser in_force(user);
  CommonPropertySheetUIW(nullptr, PluginSheets, 0, nullptr);
  const PROPSHEETUI_INFO kept = plugin.kept;
  // Clearing first means the check below sees only what this call set.
  SetLastError(0);
  // Once the sheet is gone, its handle is refused: the call returns 0 and sets
  // ERROR_INVALID_HANDLE.
  EXPECT_EQ(kept.pfnComPropSheet(kept.hComPropSheet, CPSFUNC_SET_RESULT, CPSUI_OK, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  g_plugin = nullptr;
}

}  // namespace
