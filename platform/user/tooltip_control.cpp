// The "tooltips_class32" class: the tools of a tooltip window (tooltips.h).
#include <algorithm>
#include <string>
#include <vector>

#include "dialog_state.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/user/tooltips.h"
#include "platform/user/window.h"

namespace platform::user::internal {

namespace {

// The text a tool keeps, as the control keeps it (longer texts are cut).
constexpr std::size_t kToolTextChars = 1023;
// The buffer TTM_ENUMTOOLSW fills holds 80 characters.
constexpr std::size_t kEnumTextChars = 79;

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  std::u16string text;
  LPARAM param = 0;
};

struct TooltipState {
  std::vector<Tool> tools;
};

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, TooltipState& state) {
  switch (message) {
    case TTM_ADDTOOLW: {
      const auto* info = reinterpret_cast<const TOOLINFOW*>(lparam);
      if (!info || info->cbSize < TTTOOLINFOW_V2_SIZE) return FALSE;
      Tool tool{info->uFlags, info->hwnd, info->uId, info->rect, {}, info->lParam};
      if (info->lpszText && !IS_INTRESOURCE(info->lpszText)) {
        const std::u16string_view text = platform::WideView(info->lpszText);
        tool.text = text.substr(0, std::min(text.size(), kToolTextChars));
      }
      state.tools.push_back(std::move(tool));
      return TRUE;
    }
    case TTM_DELTOOLW: {
      const auto* info = reinterpret_cast<const TOOLINFOW*>(lparam);
      if (!info) return 0;
      std::erase_if(state.tools, [info](const Tool& tool) { return tool.hwnd == info->hwnd && tool.id == info->uId; });
      return 0;
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(state.tools.size());
    case TTM_ENUMTOOLSW: {
      auto* info = reinterpret_cast<TOOLINFOW*>(lparam);
      if (!info || info->cbSize < TTTOOLINFOW_V2_SIZE || wparam >= state.tools.size()) return FALSE;
      const Tool& tool = state.tools[wparam];
      info->uFlags = tool.flags;
      info->hwnd = tool.hwnd;
      info->uId = tool.id;
      info->rect = tool.rect;
      info->lParam = tool.param;
      if (info->lpszText && !IS_INTRESOURCE(info->lpszText)) {
        const std::size_t count = std::min(tool.text.size(), kEnumTextChars);
        std::copy_n(tool.text.begin(), count, info->lpszText);
        info->lpszText[count] = 0;
      }
      return TRUE;
    }
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK TooltipProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<TooltipState>(hwnd, message, wparam, lparam, HandleMessage);
}

}  // namespace platform::user::internal
