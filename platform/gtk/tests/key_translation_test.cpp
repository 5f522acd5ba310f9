// The keys of a GTK window as the messages the model's dialogs take.
#include "key_translation.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/user/control_messages.h"
#include "platform/user/window_messages.h"

namespace {

using platform::gtk::KeyMessage;
using platform::gtk::TranslateKey;

// The lParam of a key release: a repeat count of 1 in the low bits, with the top two bits (key
// previously down, key going up) set, as Win32 marks a WM_KEYUP.
constexpr LPARAM kUp = static_cast<LPARAM>(0xC0000001u);

TEST(KeyTranslation, KeysAsTheirMessages) {
  struct Case {
    const char* name;
    guint keyval;
    bool down;
    std::vector<KeyMessage> messages;
  };
  // A key press carries an lParam of 1 and a character key becomes WM_CHAR with its UTF-16 code.
  // For a keyval of 0x01000000 plus a code point, U+1F600 less 0x10000 is 0xF600, which splits
  // into the surrogates 0xD800+0x3D and 0xDC00+0x200.
  const Case kCases[] = {
      {"left shift down", GDK_KEY_Shift_L, true, {{WM_KEYDOWN, VK_SHIFT, 1}}},
      {"right shift up", GDK_KEY_Shift_R, false, {{WM_KEYUP, VK_SHIFT, kUp}}},
      // Shift+Tab arrives as ISO_Left_Tab; Shift's own message said Shift.
      {"shift tab", GDK_KEY_ISO_Left_Tab, true, {{WM_KEYDOWN, VK_TAB, 1}}},
      {"tab up", GDK_KEY_Tab, false, {{WM_KEYUP, VK_TAB, kUp}}},
      {"escape", GDK_KEY_Escape, true, {{WM_KEYDOWN, VK_ESCAPE, 1}}},
      {"keypad enter", GDK_KEY_KP_Enter, true, {{WM_KEYDOWN, VK_RETURN, 1}}},
      {"capital with shift held", GDK_KEY_A, true, {{WM_CHAR, u'A', 1}}},
      {"small letter", GDK_KEY_a, true, {{WM_CHAR, u'a', 1}}},
      {"shifted digit", GDK_KEY_exclam, true, {{WM_CHAR, u'!', 1}}},
      {"a character's release says nothing", GDK_KEY_A, false, {}},
      {"kana", GDK_KEY_kana_A, true, {{WM_CHAR, 0x30A2, 1}}},
      {"beyond the basic plane: two code units", 0x0101F600, true, {{WM_CHAR, 0xD83D, 1}, {WM_CHAR, 0xDE00, 1}}},
      {"control keys give nothing", GDK_KEY_Control_L, true, {}},
      {"function keys give nothing", GDK_KEY_F5, true, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The whole list of messages is compared, so an extra or missing message fails the case, and
    // SCOPED_TRACE names the failing case in the report.
    EXPECT_EQ(TranslateKey(c.keyval, c.down), c.messages);
  }
}

}  // namespace
