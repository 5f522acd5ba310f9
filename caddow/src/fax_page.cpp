// The FAX page of the document sheet (dialog 115): the device user, the
// mode, the job type, the sent-documents list and the result notice.
#include <cstring>

#include "context_help.h"
#include "sheet_page_messages.h"
#include "module_state.h"
#include "driver_common/auth_bridges.h"
#include "driver_common/country_code.h"
#include "driver_common/option_rules.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "platform/user/window_geometry.h"
#include "sheet_pages.h"
#include "ui_text.h"

namespace caddow {
namespace {

constexpr UINT kFaxCaptions[][2] = {
    {1651, 12150}, {1653, 12151}, {1654, 12152}, {1655, 12153}, {1601, 12100}, {1602, 12102}, {1603, 12103},
    {1604, 12104}, {1605, 12110}, {1606, 12105}, {1607, 12106}, {1608, 12107}, {1615, 12109}, {1609, 12108},
    {1610, 11007}, {1611, 11008}, {1616, 12111}, {1618, 12112}, {1619, 12113}, {1003, 11005}, {1002, 11006},
};

constexpr UINT kFaxTooltips[][2] = {
    {1651, 23100}, {1652, 23101}, {1653, 23102}, {1654, 23103}, {1655, 23104}, {1601, 23000}, {1612, 23001},
    {1602, 23002}, {1603, 23003}, {1604, 23004}, {1613, 23005}, {1606, 23006}, {1607, 23007}, {1608, 23008},
    {1609, 23009}, {1614, 23010}, {1610, 23011}, {1611, 23011}, {1616, 23012}, {1618, 23012}, {1619, 23012},
    {1003, 21550}, {1002, 21500},
};

void Enable(HWND page, int id, bool enabled) {
  if (HWND control = GetDlgItem(page, id)) EnableWindow(control, enabled);
}
void Check(HWND page, int id, bool checked) {
  if (GetDlgItem(page, id)) CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
}
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

bool ExtendedFunctions(const SheetContext& context) {
  std::optional<DWORD> value = QueueOptionalFunction(context);
  return value && (*value & 1) != 0;
}

bool HasUserName(const DRVUSERINFO& user) { return user.User.UserName[0] != 0; }

void ShowFaxValues(HWND page, SheetContext& context) {
  DRVBLOCKS& b = context.settings.Blocks;
  const LPCWSTR printer = context.printer_name.c_str();
  // 1. The user as the authentication library keeps it, or the one chosen
  // on this page and not applied yet.
  const bool supported = driver_common::IsAuthSupportedPrinter(printer) != FALSE;
  if (context.chosen_user) {
    b.UserInfo = *context.chosen_user;
  } else {
    std::memset(&b.UserInfo, 0, sizeof b.UserInfo);
    driver_common::GetAuthUserInfo(printer, &b.UserInfo);
  }
  const bool has_user = HasUserName(b.UserInfo);
  // 2. The user line.
  if (!supported) {
    SetDlgItemUIText(page, 1653, 12151);
  } else if (b.UserInfo.User.DisplayName[0] != 0) {
    SetDlgItemTextW(page, 1653, b.UserInfo.User.DisplayName);
  } else if (has_user) {
    SetDlgItemTextW(page, 1653, b.UserInfo.User.UserName);
  } else {
    SetDlgItemUIText(page, 1653, 12151);
  }
  // 3. Select and cancel the user.
  Enable(page, 1654, supported);
  const bool can_cancel = supported && has_user;
  if (!can_cancel && GetFocus() == GetDlgItem(page, 1655)) SetFocus(GetDlgItem(page, 1654));
  Enable(page, 1655, can_cancel);
  // 4. The mode.
  const bool simple_allowed = supported && has_user;
  Enable(page, 1602, simple_allowed);
  if (!simple_allowed) b.SimpleMode = 0;
  Check(page, 1602, b.SimpleMode != 0);
  Check(page, 1603, b.SimpleMode == 0);
  const bool advanced = b.SimpleMode == 0;
  // 5. Whether the device has a user box for this user.
  const bool extended = ExtendedFunctions(context);
  DWORD flags = 0;
  const bool flags_known = driver_common::GetAuthUserOptionFlags(printer, &flags) != FALSE;
  bool user_box = true;
  if (advanced) {
    if (flags_known) user_box = (flags & 1) == 0;
    if (b.JobType == 1 && !user_box) b.JobType = 0;
    if (extended && !has_user) {
      user_box = false;
      if (b.JobType == 1) b.JobType = 0;
    }
  }
  // 6. What the mode enables.
  Enable(page, 1604, advanced);
  Enable(page, 1606, advanced);
  Enable(page, 1608, advanced);
  Enable(page, 1607, advanced && user_box);
  for (int id : {1615, 1616, 1618, 1619}) Enable(page, id, extended && advanced);
  Enable(page, 1605, extended);
  // 7. The job type.
  if (extended && b.JobType == 4) {
    Enable(page, 1606, !advanced);
    Enable(page, 1608, !advanced);
    Enable(page, 1607, !advanced && user_box);
    Enable(page, 1615, !advanced && user_box);
    Check(page, 1605, advanced);
  } else {
    Check(page, 1605, false);
    const int radio = b.JobType == 0 ? 1606 : b.JobType == 1 ? 1607 : b.JobType == 3 ? 1615 : 1608;
    for (int id : {1606, 1607, 1608, 1615}) Check(page, id, id == radio);
  }
  // 8. The sent-documents list.
  const bool list = advanced && (b.JobType == 0 || (b.JobType == 4 && extended)) && !(flags_known && (flags & 1));
  for (int id : {1609, 1610, 1611}) Enable(page, id, list);
  Check(page, 1610, b.SubmitDocList == 1);
  Check(page, 1611, b.SubmitDocList != 1);
  // 9. The result notice.
  const bool notice = advanced && (b.JobType == 1 || b.JobType == 2 || b.JobType == 4);
  for (int id : {1616, 1618, 1619}) Enable(page, id, notice && extended);
  Check(page, 1618, b.SuccessDialog != 0);
  Check(page, 1619, b.SuccessDialog == 0);
}

// Without the extended functions the page hides their controls and closes
// the gaps they leave.
void HideExtendedControls(HWND page) {
  for (int id : {1615, 1605, 1616, 1618, 1619}) {
    if (HWND control = GetDlgItem(page, id)) {
      ShowWindow(control, SW_HIDE);
      EnableWindow(control, FALSE);
    }
  }
  auto top_of = [page](int id) -> std::optional<LONG> {
    HWND control = GetDlgItem(page, id);
    if (!control) return std::nullopt;
    RECT rect{};
    GetWindowRect(control, &rect);
    POINT origin{rect.left, rect.top};
    ScreenToClient(page, &origin);
    return origin.y;
  };
  auto move_up = [page](std::initializer_list<int> ids, LONG by) {
    for (int id : ids) {
      HWND control = GetDlgItem(page, id);
      if (!control) continue;
      RECT rect{};
      GetWindowRect(control, &rect);
      POINT origin{rect.left, rect.top};
      ScreenToClient(page, &origin);
      MoveWindow(control, origin.x, origin.y - by, rect.right - rect.left, rect.bottom - rect.top, FALSE);
    }
  };
  auto shrink_group = [page](LONG by) {
    HWND group = GetDlgItem(page, 1604);
    if (!group) return;
    RECT rect{};
    GetWindowRect(group, &rect);
    POINT origin{rect.left, rect.top};
    ScreenToClient(page, &origin);
    MoveWindow(group, origin.x, origin.y, rect.right - rect.left, rect.bottom - rect.top - by, FALSE);
  };
  if (auto group_top = top_of(1604), every_time = top_of(1605); group_top && every_time) {
    const LONG by = *every_time - *group_top;
    shrink_group(by);
    move_up({1613, 1606, 1607, 1608, 1615, 1609, 1614, 1610, 1611}, by);
  }
  if (auto shared = top_of(1608), cover = top_of(1615); shared && cover) {
    const LONG by = *cover - *shared;
    shrink_group(by);
    move_up({1616, 1618, 1619, 1609, 1614, 1610, 1611}, by);
  }
}

void OnCommand(HWND page, SheetContext& context, int id, int code) {
  DRVSETTINGS& s = context.settings;
  DRVBLOCKS& b = s.Blocks;
  if (code != BN_CLICKED) return;
  switch (id) {
    case 1602:
    case 1603: {
      const LONG simple = Checked(page, 1602) ? 1 : 0;
      if (simple == b.SimpleMode) return;
      b.SimpleMode = simple;
      ShowFaxValues(page, context);
      MarkPageChanged(page);
      return;
    }
    case 1605:
    case 1606:
    case 1607:
    case 1608:
    case 1615: {
      const LONG type = Checked(page, 1605)   ? 4
                        : Checked(page, 1606) ? 0
                        : Checked(page, 1607) ? 1
                        : Checked(page, 1615) ? 3
                                              : 2;
      if (type == b.JobType) return;
      b.JobType = type;
      ShowFaxValues(page, context);
      MarkPageChanged(page);
      return;
    }
    case 1610:
    case 1611:
      b.SubmitDocList = Checked(page, 1610) ? 1 : 0;
      MarkPageChanged(page);
      return;
    case 1618:
    case 1619:
      b.SuccessDialog = Checked(page, 1618) ? 1 : 0;
      MarkPageChanged(page);
      return;
    case 1654: {
      DRVUSERINFO chosen = b.UserInfo;
      if (!driver_common::OpenAuthDialog(page, context.printer_name.c_str(), &chosen)) return;
      b.UserInfo = chosen;
      context.chosen_user = chosen;
      ApplyUserRules(s);
      ShowFaxValues(page, context);
      MarkPageChanged(page);
      return;
    }
    case 1655: {
      std::u16string text = GetUIText(12161);
      std::u16string caption = GetUIText(12160);
      if (MessageBoxW(page, text.c_str(), caption.c_str(), MB_ICONQUESTION | MB_YESNO) != IDYES) return;
      if (!driver_common::DeleteAuthUser(context.printer_name.c_str())) return;
      std::memset(&b.UserInfo, 0, sizeof b.UserInfo);
      context.chosen_user.reset();
      ApplyUserRules(s);
      ShowFaxValues(page, context);
      MarkPageChanged(page);
      return;
    }
    case 1003: {
      driver_common::GetCountryCode();
      // The whole fax block (SimpleMode, JobType, SubmitDocList and the
      // result notice among it); the user block behind it stays.
      std::memset(reinterpret_cast<BYTE*>(&s) + kFaxGroup.first, 0, kFaxGroup.end - kFaxGroup.first);
      ShowFaxValues(page, context);
      MarkPageChanged(page);
      HWND select = GetDlgItem(page, 1654);
      SetFocus(select && IsWindowEnabled(select) ? select : GetDlgItem(page, 1603));
      return;
    }
    case 1002:
      ShowAboutDialog(page, &context);
      return;
  }
}

}  // namespace

INT_PTR CALLBACK FaxPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SheetContext* context = AttachPageContext(page, lparam);
    if (context == nullptr) return TRUE;
    SetCaptions(page, kFaxCaptions, std::size(kFaxCaptions));
    ShowFaxValues(page, *context);
    if (!ExtendedFunctions(*context)) HideExtendedControls(page);
    AddTooltips(page, context, ModuleHandle(), kFaxTooltips, std::size(kFaxTooltips));
    RemoveContextHelpButton(page);
    PreparePreview(page, *context);
    RedrawPreview(page, *context);
    return TRUE;
  }
  static constexpr SheetPageKind kPage{OnCommand, ShowFaxValues, ApplyDocumentPages, kFaxPageTopic, false, true};
  return SheetPageMessage(kPage, page, message, wparam, lparam);
}

}  // namespace caddow
