// A GTK key as Win32's key messages (key_translation.h).
#include "key_translation.h"

#include <gdk/gdkkeysyms.h>

#include "platform/user/control_messages.h"
#include "platform/user/window_messages.h"

namespace platform::gtk {
namespace {

// The key-up message's lParam: a repeat count of one, the key was down and
// is being released.
constexpr LPARAM kKeyUpBits = static_cast<LPARAM>(0xC0000001u);

// The virtual key of a key that is no character of its own, or 0.
WPARAM VirtualKeyOf(guint keyval) {
  struct Key {
    guint keyval;
    WPARAM virtual_key;
  };
  static constexpr Key kKeys[] = {
      {GDK_KEY_Shift_L, VK_SHIFT},   {GDK_KEY_Shift_R, VK_SHIFT},    {GDK_KEY_Tab, VK_TAB},
      {GDK_KEY_ISO_Left_Tab, VK_TAB}, {GDK_KEY_Return, VK_RETURN},   {GDK_KEY_KP_Enter, VK_RETURN},
      {GDK_KEY_Escape, VK_ESCAPE},   {GDK_KEY_space, VK_SPACE},      {GDK_KEY_BackSpace, VK_BACK},
      {GDK_KEY_Left, VK_LEFT},       {GDK_KEY_Right, VK_RIGHT},      {GDK_KEY_Up, VK_UP},
      {GDK_KEY_Down, VK_DOWN},       {GDK_KEY_Home, VK_HOME},        {GDK_KEY_End, VK_END},
      {GDK_KEY_Delete, VK_DELETE},
  };
  for (const Key& key : kKeys) {
    if (key.keyval == keyval) return key.virtual_key;
  }
  return 0;
}

}  // namespace

std::vector<KeyMessage> TranslateKey(guint keyval, bool down) {
  if (const WPARAM virtual_key = VirtualKeyOf(keyval)) {
    return {KeyMessage{down ? WM_KEYDOWN : WM_KEYUP, virtual_key, down ? 1 : kKeyUpBits}};
  }
  if (!down) return {};
  const gunichar character = gdk_keyval_to_unicode(keyval);
  if (character == 0 || g_unichar_iscntrl(character)) return {};
  if (character < 0x10000) return {KeyMessage{WM_CHAR, static_cast<WPARAM>(character), 1}};
  const gunichar above = character - 0x10000;
  return {KeyMessage{WM_CHAR, static_cast<WPARAM>(0xD800 + (above >> 10)), 1},
          KeyMessage{WM_CHAR, static_cast<WPARAM>(0xDC00 + (above & 0x3FF)), 1}};
}

}  // namespace platform::gtk
