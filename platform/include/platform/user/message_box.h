// Message boxes, shown through a provider.
//
// MessageBoxW asks the provider in force to show the box and waits for its
// answer. A view with a display puts in a provider that shows real boxes;
// tests put in ScriptedMessageBoxes, which answers from a script and keeps
// every box it was asked. A box that cannot be shown (no provider, a
// provider without a display, a script with no answer for it, an answer that
// is none of the box's buttons) is answered as if the user had chosen the
// box's default button, and a line on standard error says so; MessageBoxW
// never blocks for want of a user.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/user/window_types.h"

// Buttons (the low four bits of uType).
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
// The default button: the first unless one of these says otherwise.
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_DEFBUTTON4 = 0x00000300;
inline constexpr UINT MB_DEFMASK = 0x00000F00;
// Modality and placement; kept in the request for the provider.
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_HELP = 0x00004000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

extern "C" {

// MessageBoxW shows a box with lpText (null: empty) and the caption lpCaption
// (null: "Error"), owned by hWnd, and returns the button chosen. While the
// box is up the owner's top-level window is disabled (EnableWindow, so it gets
// WM_ENABLE twice) and enabled again before the call returns. 0 with
// ERROR_INVALID_MSGBOX_STYLE for a button value above MB_CANCELTRYCONTINUE,
// ERROR_INVALID_WINDOW_HANDLE for an owner that is no window.
int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

}  // extern "C"

namespace platform::user {

// One box as MessageBoxW hands it to the provider.
struct MessageBoxRequest {
  HWND owner = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT type = MB_OK;
  std::vector<int> buttons;  // the answers the box offers, left to right
  int default_button = IDOK;
};

// The buttons of a box type, left to right, and its default answer (the one
// MB_DEFBUTTONn names, or the first button when there are fewer).
std::vector<int> MessageBoxButtons(UINT type);
int MessageBoxDefaultButton(UINT type);

// Shows boxes. Show runs on the thread that called MessageBoxW and returns the
// user's answer, or nullopt when it cannot show the box.
class MessageBoxProvider {
 public:
  virtual ~MessageBoxProvider() = default;
  virtual std::optional<int> Show(const MessageBoxRequest& request) = 0;
};

// Puts a provider in force for the whole process (null: none). The caller
// keeps it alive while it is in force.
void SetMessageBoxProvider(MessageBoxProvider* provider);
// The provider in force, or null.
MessageBoxProvider* CurrentMessageBoxProvider();

// Puts a provider in force for one scope and restores the previous one after.
class ScopedMessageBoxProvider {
 public:
  explicit ScopedMessageBoxProvider(MessageBoxProvider& provider);
  ~ScopedMessageBoxProvider();
  ScopedMessageBoxProvider(const ScopedMessageBoxProvider&) = delete;
  ScopedMessageBoxProvider& operator=(const ScopedMessageBoxProvider&) = delete;

 private:
  MessageBoxProvider* previous_;
};

// The test provider. Each scripted answer is for the next box, in order; an
// answer given with a text is only for a box with exactly that text. A box
// for which the script has nothing (none left, or the next one wants another
// text) is not shown: it gets the default answer, and the text is kept in
// unexpected(). Safe to use from several threads.
class ScriptedMessageBoxes final : public MessageBoxProvider {
 public:
  void Answer(int button);
  void Answer(int button, std::u16string text);

  std::optional<int> Show(const MessageBoxRequest& request) override;

  // Every box MessageBoxW asked for, in order, answered or not.
  std::vector<MessageBoxRequest> shown() const;
  // The texts of the boxes the script had no answer for.
  std::vector<std::u16string> unexpected() const;
  // Scripted answers that no box took.
  std::size_t unanswered() const;

 private:
  struct Step {
    int button;
    std::optional<std::u16string> text;
  };
  mutable std::mutex lock_;
  std::vector<Step> script_;
  std::size_t next_ = 0;
  std::vector<MessageBoxRequest> shown_;
  std::vector<std::u16string> unexpected_;
};

}  // namespace platform::user
