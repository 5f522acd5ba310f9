// The context help of the property pages: the driver's help file, the Help
// button's topic, and the popups of the controls, through HTML Help.
#pragma once

#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace caddow {

// The kinds of help a page asks PageHelp for.
inline constexpr int kHelpPageOpened = 0;      // the page's WM_INITDIALOG
inline constexpr int kHelpButton = 1;          // PSN_HELP; request: the page's topic
inline constexpr int kHelpPageDestroyed = 2;   // the page's WM_DESTROY
inline constexpr int kHelpContextMenu = 10;    // WM_CONTEXTMENU; request: its wParam (the window clicked)
inline constexpr int kHelpWmHelp = 12;         // WM_HELP; argument: its lParam (HELPINFO*)

// The Help buttons' topics.
inline constexpr WPARAM kPaperPageTopic = 1000;
inline constexpr WPARAM kFaxPageTopic = 1007;
inline constexpr WPARAM kCommunicationPageTopic = 1008;

// GetHelpFilePath writes the driver's help file into `out_path` (MAX_PATH
// characters): DRIVER_INFO_3's help file, or else the first of its dependent
// files whose extension is ".chm" (any case). FALSE when the driver has
// neither, cannot be read, or the path does not fit (a cut path would name
// another file).
BOOL GetHelpFilePath(HANDLE printer, LPWSTR out_path);

// PageHelp runs one help request of a page. The help file is the driver's of
// the queue the module keeps the names of (KeepQueueNames); without one,
// nothing happens, whatever the kind.
//   kHelpPageOpened     HTML Help is initialised once, its cookie kept (the
//                       pages that want it ask; the FAX page and the dialogs
//                       never do)
//   kHelpButton         the topic `request` of the help file
//   kHelpPageDestroyed  when initialised: every help window closed and HTML
//                       Help uninitialised with the cookie
//   kHelpContextMenu    the popup of the window clicked; when that is the
//                       page itself, of its control under the pointer
//   kHelpWmHelp         the popup of the window the HELPINFO names
// A popup is the help file's "txt\popup.txt" topic of the control: with
// Vantor.ini [Help] Font empty, HTML Help looks the control up in
// HelpTopicMap; with a font, the plug-in looks it up (nothing for a control
// without a topic) and asks for a text popup in that font at the middle of
// the control's top edge, white, with the viewer's default colours and
// margins otherwise.
void PageHelp(HWND page, WPARAM request, int kind, LPARAM argument);

// The walk FindControlAtPoint makes over a page's children (EnumChildWindows):
// `point` in screen coordinates in, the id of the control found out (0 when
// no child lies under the point).
struct ControlAtPoint {
  POINT point;
  int control_id;
};

// FindControlAtPoint: for each child whose screen rectangle holds the point,
// its id is kept; the walk stops at the first such child that is not a
// "Button" or is a push button (button style 0). Check boxes, radio buttons
// and group boxes let it go on, so a control inside a group box, which comes
// after the box, wins over the box. `param` is a ControlAtPoint*.
BOOL CALLBACK FindControlAtPoint(HWND child, LPARAM param);

// RemoveContextHelpButton clears the context-help style of a window
// (DS_CONTEXTHELP of its style, WS_EX_CONTEXTHELP of its extended style), so
// its title bar shows no "?" button.
void RemoveContextHelpButton(HWND window);

namespace testing {
// Forgets the HTML Help session, as a fresh load of the module has none.
void ResetContextHelpForTesting();
}  // namespace testing

}  // namespace caddow
