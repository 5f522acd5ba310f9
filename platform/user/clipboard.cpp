// The process's clipboard (clipboard.h).
#include "platform/user/clipboard.h"

#include <map>
#include <mutex>

#include "platform/base/last_error.h"

namespace {

struct Clipboard {
  std::mutex lock;
  bool open = false;
  HWND opener = nullptr;
  std::map<UINT, HANDLE> blocks;
};

Clipboard& TheClipboard() {
  static Clipboard* clipboard = new Clipboard;
  return *clipboard;
}

}  // namespace

extern "C" BOOL WINAPI OpenClipboard(HWND hWndNewOwner) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  if (clipboard.open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  clipboard.open = true;
  clipboard.opener = hWndNewOwner;
  return TRUE;
}

extern "C" BOOL WINAPI CloseClipboard() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  if (!clipboard.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  clipboard.open = false;
  clipboard.opener = nullptr;
  return TRUE;
}

extern "C" BOOL WINAPI EmptyClipboard() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  if (!clipboard.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  for (auto& [format, block] : clipboard.blocks) GlobalFree(block);
  clipboard.blocks.clear();
  return TRUE;
}

extern "C" HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  if (!clipboard.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  HANDLE& held = clipboard.blocks[uFormat];
  if (held && held != hMem) GlobalFree(held);
  held = hMem;
  return hMem;
}

extern "C" HANDLE WINAPI GetClipboardData(UINT uFormat) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  if (!clipboard.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto found = clipboard.blocks.find(uFormat);
  return found == clipboard.blocks.end() ? nullptr : found->second;
}

extern "C" BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  auto found = clipboard.blocks.find(format);
  return found != clipboard.blocks.end() && found->second != nullptr;
}
