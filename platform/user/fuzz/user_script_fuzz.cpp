// libFuzzer target: any bytes as a headless user's script. A script is
// either refused with a line number and no steps, or every step it gives
// keeps the reader's bounds and came from a line of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "user_script_parser.h"

using platform::user::internal::kMaxControlPath;
using platform::user::internal::kMaxScriptText;
using platform::user::internal::kMaxStepSeconds;
using platform::user::internal::kMaxTabIndex;
using platform::user::internal::ScriptAction;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const auto parse = platform::user::internal::ParseUserScript(script);
  if (!parse.ok()) {
    if (!parse.steps.empty()) std::abort();
    return 0;
  }
  if (parse.end_deadline_seconds < 1 || parse.end_deadline_seconds > kMaxStepSeconds) std::abort();
  int last_line = 0;
  for (const auto& step : parse.steps) {
    if (step.line <= last_line || step.dialog == 0) std::abort();
    last_line = step.line;
    if (step.control.empty() || step.control.size() > kMaxControlPath) std::abort();
    for (auto id : step.control) {
      if (id == 0) std::abort();
    }
    const bool texted =
        step.action == ScriptAction::kType || step.action == ScriptAction::kRow || step.action == ScriptAction::kChoose;
    if (texted != !step.text.empty() || step.text.size() > kMaxScriptText) std::abort();
    for (char16_t c : step.text) {
      if (c < 0x20 || c == 0x7F) std::abort();
    }
    if (step.tab < 0 || step.tab > kMaxTabIndex) std::abort();
    if (step.deadline_seconds < 1 || step.deadline_seconds > kMaxStepSeconds) std::abort();
    if (step.source.empty() || script.find(step.source) == std::string_view::npos) std::abort();
  }
  return 0;
}
