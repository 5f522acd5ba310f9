// MessageBoxW through the provider in force, and the scripted provider.
#include "platform/user/message_box.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/user/window.h"

namespace platform::user {
namespace {

std::atomic<MessageBoxProvider*> g_provider{nullptr};

// The buttons of each box type, by its low four bits.
constexpr int kButtons[][3] = {
    {IDOK, 0, 0},                       // MB_OK
    {IDOK, IDCANCEL, 0},                // MB_OKCANCEL
    {IDABORT, IDRETRY, IDIGNORE},       // MB_ABORTRETRYIGNORE
    {IDYES, IDNO, IDCANCEL},            // MB_YESNOCANCEL
    {IDYES, IDNO, 0},                   // MB_YESNO
    {IDRETRY, IDCANCEL, 0},             // MB_RETRYCANCEL
    {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, // MB_CANCELTRYCONTINUE
};
constexpr UINT kLastButtons = MB_CANCELTRYCONTINUE;

const char* AnswerName(int answer) {
  switch (answer) {
    case IDOK:
      return "IDOK";
    case IDCANCEL:
      return "IDCANCEL";
    case IDABORT:
      return "IDABORT";
    case IDRETRY:
      return "IDRETRY";
    case IDIGNORE:
      return "IDIGNORE";
    case IDYES:
      return "IDYES";
    case IDNO:
      return "IDNO";
    case IDTRYAGAIN:
      return "IDTRYAGAIN";
    default:
      return "IDCONTINUE";
  }
}

// Asks the provider; the default answer (and a line saying so) when the box
// cannot be shown or the answer is none of its buttons.
int Answer(const MessageBoxRequest& request) {
  MessageBoxProvider* provider = g_provider.load();
  std::optional<int> answer = provider ? provider->Show(request) : std::nullopt;
  const char* why = provider ? "the provider could not show it" : "no message-box provider";
  if (answer && std::find(request.buttons.begin(), request.buttons.end(), *answer) == request.buttons.end()) {
    why = "the provider's answer is none of its buttons";
    answer.reset();
  }
  if (answer) return *answer;
  std::fprintf(stderr, "MessageBoxW \"%s\": %s; answered %s, the default button: %s\n",
               Utf16ToUtf8(request.caption).c_str(), why, AnswerName(request.default_button),
               Utf16ToUtf8(request.text).c_str());
  return request.default_button;
}

}  // namespace

std::vector<int> MessageBoxButtons(UINT type) {
  std::vector<int> buttons;
  UINT kind = type & MB_TYPEMASK;
  if (kind > kLastButtons) return buttons;
  for (int button : kButtons[kind]) {
    if (button) buttons.push_back(button);
  }
  return buttons;
}

int MessageBoxDefaultButton(UINT type) {
  std::vector<int> buttons = MessageBoxButtons(type);
  if (buttons.empty()) return 0;
  std::size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

void SetMessageBoxProvider(MessageBoxProvider* provider) { g_provider.store(provider); }
MessageBoxProvider* CurrentMessageBoxProvider() { return g_provider.load(); }

ScopedMessageBoxProvider::ScopedMessageBoxProvider(MessageBoxProvider& provider)
    : previous_(g_provider.exchange(&provider)) {}

ScopedMessageBoxProvider::~ScopedMessageBoxProvider() { g_provider.store(previous_); }

void ScriptedMessageBoxes::Answer(int button) {
  std::lock_guard guard(lock_);
  script_.push_back(Step{button, std::nullopt});
}

void ScriptedMessageBoxes::Answer(int button, std::u16string text) {
  std::lock_guard guard(lock_);
  script_.push_back(Step{button, std::move(text)});
}

std::optional<int> ScriptedMessageBoxes::Show(const MessageBoxRequest& request) {
  std::lock_guard guard(lock_);
  shown_.push_back(request);
  if (next_ < script_.size() && (!script_[next_].text || *script_[next_].text == request.text)) {
    return script_[next_++].button;
  }
  unexpected_.push_back(request.text);
  return std::nullopt;
}

std::vector<MessageBoxRequest> ScriptedMessageBoxes::shown() const {
  std::lock_guard guard(lock_);
  return shown_;
}

std::vector<std::u16string> ScriptedMessageBoxes::unexpected() const {
  std::lock_guard guard(lock_);
  return unexpected_;
}

std::size_t ScriptedMessageBoxes::unanswered() const {
  std::lock_guard guard(lock_);
  return script_.size() - next_;
}

}  // namespace platform::user

extern "C" int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  using namespace platform::user;
  if ((uType & MB_TYPEMASK) > kLastButtons) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  if (hWnd && !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  MessageBoxRequest request;
  request.owner = hWnd;
  request.text = platform::WideView(lpText);
  request.caption = lpCaption ? std::u16string(platform::WideView(lpCaption)) : std::u16string(u"Error");
  request.type = uType;
  request.buttons = MessageBoxButtons(uType);
  request.default_button = MessageBoxDefaultButton(uType);

  // The owner's top-level window waits, disabled, while the box is up.
  HWND owner = hWnd ? GetAncestor(hWnd, GA_ROOT) : nullptr;
  bool disabled_here = owner && IsWindowEnabled(owner);
  if (disabled_here) EnableWindow(owner, FALSE);
  int answer = Answer(request);
  if (disabled_here) EnableWindow(owner, TRUE);
  return answer;
}
