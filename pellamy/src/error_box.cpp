/*
 * Shows a fatal-error message box. Its text is the fatal-error line over an error-number line,
 * formatted from the language file's text with the code. Its caption is the application's name.
 */
#include "error_box.h"

#include <string>

#include "classlib/win_app.h"
#include "language_file.h"
#include "platform/base/format.h"
#include "platform/user/message_box.h"

namespace pellamy {
namespace {

constexpr UINT kTextFatalError = 10011;
constexpr UINT kTextErrorNumber = 10016;

}  // namespace

void ShowFatalErrorBox(HWND owner, DWORD code) {
  // The number's format comes from the language text, and it takes the code as an int.
  const std::u16string number =
      platform::FormatWide(platform::RuntimeFormat(LookupText(kTextErrorNumber)), static_cast<int>(code));
  const std::u16string text = platform::FormatWide(u"%s\n%s", LookupText(kTextFatalError), number);
  MessageBoxW(owner, text.c_str(), AfxGetAppName(), MB_OK);
}

}  // namespace pellamy
