// The state of a list view, which its header control reads and writes too:
// the header's items are the list's columns (control_messages.h).
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace platform::user::internal {

struct Column {
  std::u16string text;
  int width = 0;
  int format = 0;         // LVCFMT_*
  int header_format = 0;  // the header item's HDF_* format
  int image = 0;          // the header item's image, drawn with HDF_IMAGE
};

struct Row {
  std::vector<std::u16string> texts;  // one a column, the first the row's
  int image = 0;
  LPARAM param = 0;
  UINT state = 0;
};

struct ListViewState {
  std::vector<Column> columns;
  std::vector<Row> rows;
  HANDLE image_lists[4] = {};
  DWORD extended_style = 0;
  HWND header = nullptr;          // made at the first LVM_GETHEADER
  HANDLE header_images = nullptr;  // the header's image list (HDM_SETIMAGELIST)
};

// Copies a text into a caller's buffer of `size` units, cut to fit with its
// terminator; nothing for a null buffer or a size below 1.
void CopyColumnText(const std::u16string& text, LPWSTR buffer, int size);

// The header control's procedure ("SysHeader32").
LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace platform::user::internal
