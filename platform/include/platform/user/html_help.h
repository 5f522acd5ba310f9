// HTML Help: the help viewer the property pages ask for topics and popups.
//
// There is no compiled-help viewer here. HtmlHelpW keeps what a caller relies
// on (the cookie of HH_INITIALIZE, the checks of its records) and hands every
// request, read out into plain values, to the recorder in force, so that
// tests see exactly what was asked. A topic (HH_HELP_CONTEXT) is opened with
// "xdg-open" on the help file, and only when a display exists (DISPLAY or
// WAYLAND_DISPLAY set), detached, so no caller ever waits for a viewer.
// Popups are not drawn: a popup has no window to live in without a view.
//
// Help files are named as the system names them: "file.chm", or
// "file.chm::/txt\popup.txt" for a text file inside it; the part before "::"
// is the file on disk.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/user/window_types.h"

// The graphics engine's COLORREF (platform/gdi/ddi_types.h), 0x00BBGGRR.
using COLORREF = DWORD;

// Commands.
inline constexpr UINT HH_DISPLAY_TEXT_POPUP = 0x000E;   // dwData: HH_POPUP*
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;         // dwData: the topic number
inline constexpr UINT HH_TP_HELP_CONTEXTMENU = 0x0010;  // dwData: DWORD pairs {control id, topic}, ending {0, 0}
inline constexpr UINT HH_TP_HELP_WM_HELP = 0x0011;      // dwData: as HH_TP_HELP_CONTEXTMENU
inline constexpr UINT HH_CLOSE_ALL = 0x0012;            // pszFile and dwData: none
inline constexpr UINT HH_INITIALIZE = 0x001C;           // dwData: DWORD* that receives the cookie
inline constexpr UINT HH_UNINITIALIZE = 0x001D;         // dwData: the cookie

// The popup of HH_DISPLAY_TEXT_POPUP. idString is a topic of the help file's
// popup text (hinst null) or a string of hinst's string table; pszText, when
// not null, is the text itself. Colours and margins of -1 are the viewer's
// defaults.
struct HH_POPUP {
  int cbStruct;
  HINSTANCE hinst;
  UINT idString;
  LPCWSTR pszText;
  POINT pt;
  COLORREF clrForeground;
  COLORREF clrBackground;
  RECT rcMargins;
  LPCWSTR pszFont;  // "face, points, charset , BOLD ITALIC UNDERLINE"
};
NORVANE_RECORD_SIZE(HH_POPUP, 72);
NORVANE_RECORD_OFFSET(HH_POPUP, hinst, 8);
NORVANE_RECORD_OFFSET(HH_POPUP, idString, 16);
NORVANE_RECORD_OFFSET(HH_POPUP, pszText, 24);
NORVANE_RECORD_OFFSET(HH_POPUP, pt, 32);
NORVANE_RECORD_OFFSET(HH_POPUP, clrForeground, 40);
NORVANE_RECORD_OFFSET(HH_POPUP, clrBackground, 44);
NORVANE_RECORD_OFFSET(HH_POPUP, rcMargins, 48);
NORVANE_RECORD_OFFSET(HH_POPUP, pszFont, 64);

extern "C" {

// HtmlHelpW runs one request for hwndCaller (the window the help is for: a
// page, or the control of a popup):
//   HH_INITIALIZE    writes a new non-zero cookie into *(DWORD*)dwData
//   HH_UNINITIALIZE, HH_CLOSE_ALL
//                    end the session and close its windows (there are none)
//   HH_HELP_CONTEXT  opens topic dwData of pszFile (see the top of the file)
//   HH_DISPLAY_TEXT_POPUP, HH_TP_HELP_CONTEXTMENU, HH_TP_HELP_WM_HELP
//                    the popup of the record or of the control's topic
// and returns NULL: no help window is ever made. A request whose record is
// missing (a null dwData where one is needed) or malformed (an HH_POPUP
// whose cbStruct is not its size) does nothing and is not recorded.
HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);

}  // extern "C"

namespace platform::user {

// One request as HtmlHelpW read it.
struct HtmlHelpRequest {
  HWND caller = nullptr;
  UINT command = 0;
  std::u16string file;  // pszFile (empty for null)
  DWORD_PTR data = 0;   // dwData as given
  DWORD cookie = 0;     // HH_INITIALIZE: the cookie it wrote
  // HH_TP_*: the id pairs up to the ending {0, 0}, which is not kept.
  std::vector<DWORD> topic_pairs;
  // HH_DISPLAY_TEXT_POPUP: the record's values and its texts.
  struct Popup {
    HINSTANCE instance = nullptr;
    UINT string_id = 0;
    std::optional<std::u16string> text;
    POINT point{};
    COLORREF foreground = 0;
    COLORREF background = 0;
    RECT margins{};
    std::optional<std::u16string> font;
  };
  std::optional<Popup> popup;
};

// The most pairs a topic map is read for; a map without its ending pair
// within them is read no further.
inline constexpr std::size_t kHtmlHelpMaxTopicPairs = 4096;

// Keeps every request HtmlHelpW runs while it is in force. Safe to use from
// several threads.
class HtmlHelpRecorder {
 public:
  void Record(HtmlHelpRequest request);
  std::vector<HtmlHelpRequest> requests() const;

 private:
  mutable std::mutex lock_;
  std::vector<HtmlHelpRequest> requests_;
};

// Puts a recorder in force for one scope (the test hook) and restores the
// previous one after.
class ScopedHtmlHelpRecorder {
 public:
  explicit ScopedHtmlHelpRecorder(HtmlHelpRecorder& recorder);
  ~ScopedHtmlHelpRecorder();
  ScopedHtmlHelpRecorder(const ScopedHtmlHelpRecorder&) = delete;
  ScopedHtmlHelpRecorder& operator=(const ScopedHtmlHelpRecorder&) = delete;

 private:
  HtmlHelpRecorder* previous_;
};

}  // namespace platform::user
