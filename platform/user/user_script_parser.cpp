// Reading a headless user's script (user_script_parser.h).
#include "user_script_parser.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/base/unicode.h"

namespace platform::user::internal {
namespace {

struct ActionName {
  std::string_view name;
  ScriptAction action;
};

constexpr std::array<ActionName, 6> kActions{{
    {"click", ScriptAction::kClick},
    {"type", ScriptAction::kType},
    {"row", ScriptAction::kRow},
    {"choose", ScriptAction::kChoose},
    {"tab", ScriptAction::kTab},
    {"wait", ScriptAction::kWait},
}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next field of `rest`, which moves past it and the blanks after it.
std::string_view TakeField(std::string_view& rest) {
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  const std::string_view field = rest.substr(0, end);
  while (end < rest.size() && IsBlank(rest[end])) ++end;
  rest.remove_prefix(end);
  return field;
}

// A decimal number from `low` to `high`, digits only.
std::optional<int> Number(std::string_view field, int low, int high) {
  if (field.empty() || field.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<std::vector<WORD>> ControlPath(std::string_view field) {
  std::vector<WORD> path;
  for (;;) {
    const std::size_t slash = field.find('/');
    const auto id = Number(field.substr(0, slash), 1, 0xFFFF);
    if (!id || path.size() == kMaxControlPath) return std::nullopt;
    path.push_back(static_cast<WORD>(*id));
    if (slash == std::string_view::npos) return path;
    field.remove_prefix(slash + 1);
  }
}

bool TakesText(ScriptAction action) {
  return action == ScriptAction::kType || action == ScriptAction::kRow || action == ScriptAction::kChoose;
}

// One step of a line that is neither blank nor a comment; the reason when
// it is not sound.
std::string ParseStep(std::string_view line, ScriptStep& step) {
  std::string_view rest = line;
  const std::string_view verb = TakeField(rest);
  const ActionName* action = nullptr;
  for (const ActionName& candidate : kActions) {
    if (candidate.name == verb) action = &candidate;
  }
  if (!action) return "no such step \"" + std::string(verb) + "\"";
  step.action = action->action;
  const auto dialog = Number(TakeField(rest), 1, 0xFFFF);
  if (!dialog) return "the dialog is not a template id from 1 to 65535";
  step.dialog = static_cast<WORD>(*dialog);
  auto control = ControlPath(TakeField(rest));
  if (!control) return "the control is not a path of at most 8 ids from 1 to 65535";
  step.control = std::move(*control);

  if (TakesText(step.action)) {
    if (rest.empty()) return "the step names no text";
    auto text = Utf8ToUtf16Strict(rest);
    if (!text) return "the text is not UTF-8";
    if (text->size() > kMaxScriptText) return "the text is longer than 1024 characters";
    for (char16_t c : *text) {
      if (c < 0x20 || c == 0x7F) return "the text holds a control character";
    }
    step.text = std::move(*text);
    return {};
  }
  if (step.action == ScriptAction::kTab) {
    const auto tab = Number(TakeField(rest), 0, kMaxTabIndex);
    if (!tab) return "the tab is not an index from 0 to 255";
    step.tab = *tab;
  }
  if (!rest.empty()) return "the line goes on after the step";
  return {};
}

}  // namespace

ScriptParse ParseUserScript(std::string_view script) {
  ScriptParse parse;
  if (script.size() > kMaxScriptBytes) {
    parse.error = "the script is larger than 64 KiB";
    return parse;
  }
  int number = 0;
  int deadline = kDefaultStepSeconds;
  while (!script.empty()) {
    ++number;
    const std::size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.starts_with("deadline") && (line.size() == 8 || IsBlank(line[8]))) {
      std::string_view rest = line.substr(8);
      while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
      const auto seconds = Number(rest, 1, kMaxStepSeconds);
      if (!seconds) {
        parse.steps.clear();
        parse.error = "line " + std::to_string(number) + ": the deadline is not a number of seconds from 1 to 600";
        return parse;
      }
      deadline = *seconds;
      continue;
    }
    ScriptStep step;
    step.deadline_seconds = deadline;
    step.line = number;
    step.source = std::string(line);
    const std::string why = ParseStep(line, step);
    if (!why.empty()) {
      parse.steps.clear();
      parse.error = "line " + std::to_string(number) + ": " + why;
      return parse;
    }
    parse.steps.push_back(std::move(step));
  }
  parse.end_deadline_seconds = deadline;
  return parse;
}

}  // namespace platform::user::internal
