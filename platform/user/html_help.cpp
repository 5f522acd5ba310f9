// HtmlHelpW: the requests of the help viewer, recorded, and topics opened
// through the desktop when there is one.
#include "platform/user/html_help.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

#include "platform/base/unicode.h"
#include "platform/kernel/process.h"

namespace platform::user {
namespace {

std::atomic<HtmlHelpRecorder*> g_recorder{nullptr};

// HH_INITIALIZE's cookies: never 0, which callers read as "not initialised".
std::atomic<DWORD> g_next_cookie{1};

bool DisplayExists() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The file on disk that a help name stands for: the part before "::".
std::u16string HelpFileOnDisk(std::u16string_view name) {
  std::size_t inner = name.find(u"::");
  return std::u16string(name.substr(0, inner));
}

// Reads a topic map up to its ending {0, 0}, at most kHtmlHelpMaxTopicPairs.
std::vector<DWORD> ReadTopicPairs(const DWORD* pairs) {
  std::vector<DWORD> read;
  for (std::size_t pair = 0; pair < kHtmlHelpMaxTopicPairs; ++pair) {
    if (pairs[2 * pair] == 0) break;
    read.push_back(pairs[2 * pair]);
    read.push_back(pairs[2 * pair + 1]);
  }
  return read;
}

std::optional<std::u16string> OptionalText(LPCWSTR text) {
  if (text == nullptr) return std::nullopt;
  return std::u16string(WideView(text));
}

void OpenTopic(const std::u16string& file) {
  if (file.empty() || !DisplayExists()) return;
  const std::u16string arguments[] = {u"xdg-open", file};
  ProcessOptions options;
  options.detached = true;
  // A desktop without xdg-open shows no help; the caller never learns of it,
  // as it never learns whether a viewer window came up.
  StartProcess(arguments, options);
}

}  // namespace

void HtmlHelpRecorder::Record(HtmlHelpRequest request) {
  std::lock_guard<std::mutex> hold(lock_);
  requests_.push_back(std::move(request));
}

std::vector<HtmlHelpRequest> HtmlHelpRecorder::requests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

ScopedHtmlHelpRecorder::ScopedHtmlHelpRecorder(HtmlHelpRecorder& recorder)
    : previous_(g_recorder.exchange(&recorder)) {}

ScopedHtmlHelpRecorder::~ScopedHtmlHelpRecorder() { g_recorder.store(previous_); }

}  // namespace platform::user

using namespace platform::user;

extern "C" HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  HtmlHelpRequest request;
  request.caller = hwndCaller;
  request.command = uCommand;
  request.file = std::u16string(platform::WideView(pszFile));
  request.data = dwData;

  switch (uCommand) {
    case HH_INITIALIZE: {
      if (dwData == 0) return nullptr;
      DWORD cookie = g_next_cookie.fetch_add(1);
      if (cookie == 0) cookie = g_next_cookie.fetch_add(1);
      *reinterpret_cast<DWORD*>(dwData) = cookie;
      request.cookie = cookie;
      break;
    }
    case HH_TP_HELP_CONTEXTMENU:
    case HH_TP_HELP_WM_HELP:
      if (dwData == 0) return nullptr;
      request.topic_pairs = ReadTopicPairs(reinterpret_cast<const DWORD*>(dwData));
      break;
    case HH_DISPLAY_TEXT_POPUP: {
      const auto* popup = reinterpret_cast<const HH_POPUP*>(dwData);
      if (popup == nullptr || popup->cbStruct != static_cast<int>(sizeof(HH_POPUP))) return nullptr;
      request.popup = HtmlHelpRequest::Popup{popup->hinst,
                                             popup->idString,
                                             OptionalText(popup->pszText),
                                             popup->pt,
                                             popup->clrForeground,
                                             popup->clrBackground,
                                             popup->rcMargins,
                                             OptionalText(popup->pszFont)};
      break;
    }
    case HH_HELP_CONTEXT:
      OpenTopic(HelpFileOnDisk(request.file));
      break;
    default:
      break;
  }

  if (HtmlHelpRecorder* recorder = g_recorder.load()) recorder->Record(std::move(request));
  return nullptr;
}
