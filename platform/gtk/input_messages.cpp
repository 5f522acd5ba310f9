// The person's input as the model's messages (input_messages.h).
#include "input_messages.h"

#include <gdk/gdkkeysyms.h>

#include <string>

#include "platform/user/control_messages.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_messages.h"
#include "widget_tree.h"

namespace platform::gtk {
namespace {

// Each fed widget carries its control's HWND as object data under this key.
constexpr char kWindowKey[] = "norvane-hwnd";

HWND WindowOf(gpointer data) { return static_cast<HWND>(data); }

// Each coordinate is cut to an int and keeps its low 16 bits, as MAKELPARAM packs two WORDs: x
// 12.7 and y 40.2 give 12 and 40, and an x of -3 becomes 0xFFFD, which GET_X_LPARAM reads back as
// -3.
LPARAM PointOf(double x, double y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<int>(x)), static_cast<WORD>(static_cast<int>(y)));
}

// Buttons other than 1 are swallowed too: returning TRUE stops GTK's own handling, so the widget
// reacts only through what the model does with the posted messages.
gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button != 1) return TRUE;
  const UINT message = event->type == GDK_2BUTTON_PRESS ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
  // GTK reports a double click after the two single presses; Win32's
  // second press is the double click alone.
  if (event->type == GDK_3BUTTON_PRESS) return TRUE;
  PostMessageW(WindowOf(data), message, 0, PointOf(event->x, event->y));
  return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button == 1) PostMessageW(WindowOf(data), WM_LBUTTONUP, 0, PointOf(event->x, event->y));
  return TRUE;
}

// The virtual key of a key that is no character of its own, or 0.
WPARAM VirtualKeyOf(guint keyval) {
  struct Key {
    guint keyval;
    WPARAM virtual_key;
  };
  static constexpr Key kKeys[] = {
      {GDK_KEY_Tab, VK_TAB},         {GDK_KEY_ISO_Left_Tab, VK_TAB}, {GDK_KEY_Return, VK_RETURN},
      {GDK_KEY_KP_Enter, VK_RETURN}, {GDK_KEY_Escape, VK_ESCAPE},    {GDK_KEY_space, VK_SPACE},
      {GDK_KEY_BackSpace, VK_BACK},  {GDK_KEY_Left, VK_LEFT},        {GDK_KEY_Right, VK_RIGHT},
      {GDK_KEY_Up, VK_UP},           {GDK_KEY_Down, VK_DOWN},        {GDK_KEY_Home, VK_HOME},
      {GDK_KEY_End, VK_END},         {GDK_KEY_Delete, VK_DELETE},
  };
  // A linear scan; a keyval not in the table goes on to the character path in OnKey.
  for (const Key& key : kKeys) {
    if (key.keyval == keyval) return key.virtual_key;
  }
  return 0;
}

// Keys go to the window the widget tree records as focused in this top level, or to the top level
// itself when it records none.
HWND KeyTarget(HWND top_level) {
  HWND focus = WidgetTree::Get().FocusOf(top_level);
  return focus ? focus : top_level;
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  const HWND target = KeyTarget(WindowOf(data));
  const bool down = event->type == GDK_KEY_PRESS;
  if (const WPARAM virtual_key = VirtualKeyOf(event->keyval)) {
    // A release carries a repeat count of one with the previous-state and transition bits set; a
    // press carries the count of one alone.
    PostMessageW(target, down ? WM_KEYDOWN : WM_KEYUP, virtual_key, down ? 1 : static_cast<LPARAM>(0xC0000001u));
    return TRUE;
  }
  // Releasing a character key sends nothing, so each character is posted once, on its press.
  if (!down) return TRUE;
  const gunichar character = gdk_keyval_to_unicode(event->keyval);
  if (character == 0 || g_unichar_iscntrl(character)) return TRUE;
  if (character < 0x10000) {
    PostMessageW(target, WM_CHAR, static_cast<WPARAM>(character), 1);
  } else {
    // A character above U+FFFF goes as a surrogate pair: U+1F600 leaves 0xF600, whose top ten bits
    // give 0xD83D and whose low ten bits give 0xDE00.
    const gunichar above = character - 0x10000;
    PostMessageW(target, WM_CHAR, static_cast<WPARAM>(0xD800 + (above >> 10)), 1);
    PostMessageW(target, WM_CHAR, static_cast<WPARAM>(0xDC00 + (above & 0x3FF)), 1);
  }
  return TRUE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  PostMessageW(WindowOf(data), WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;  // the model decides whether the window goes
}

void OnComboChanged(GtkComboBox* combo, gpointer data) {
  const HWND control = WindowOf(data);
  const int line = gtk_combo_box_get_active(combo);
  const WindowSnapshot* shown = WidgetTree::Get().Shown(control);
  // A line equal to the one the view last showed is the view's own update, not the person's
  // choice, so nothing goes back to the model; a control no longer shown sends nothing either.
  if (!shown || shown->selected == line) return;
  PostMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
  PostMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(control));
}

}  // namespace

void FeedMouse(GtkWidget* widget, HWND control) {
  g_object_set_data(G_OBJECT(widget), kWindowKey, control);
  // The widget receives button events only once its event mask asks for them.
  gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(OnButtonPress), control);
  g_signal_connect(widget, "button-release-event", G_CALLBACK(OnButtonRelease), control);
}

void FeedKeysAndClose(GtkWidget* window, HWND top_level) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), top_level);
  g_signal_connect(window, "key-release-event", G_CALLBACK(OnKey), top_level);
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), top_level);
}

gulong FeedComboChoice(GtkWidget* combo, HWND control) {
  return g_signal_connect(combo, "changed", G_CALLBACK(OnComboChanged), control);
}

}  // namespace platform::gtk
