// Building and parsing command lines by the Windows rules (see command_line.h).
#include "platform/base/command_line.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/base/unicode.h"

namespace platform {
namespace {

constexpr std::u16string_view kArgumentSeparators = u" \t";
// Quoting also newlines and vertical tabs costs nothing and keeps parsers
// that do split on them reading one argument.
constexpr std::u16string_view kNeedsQuotes = u" \t\n\v\"";

bool IsSeparator(char16_t c) { return kArgumentSeparators.find(c) != std::u16string_view::npos; }

std::optional<std::u16string> QuoteProgramName(std::u16string_view name) {
  if (name.find(u'"') != std::u16string_view::npos) return std::nullopt;
  if (!name.empty() && name.find_first_of(kNeedsQuotes) == std::u16string_view::npos) return std::u16string(name);
  // Inside quotes a program name takes every character as it is, backslashes
  // before the closing quote included.
  std::u16string quoted = u"\"";
  quoted += name;
  quoted += u'"';
  return quoted;
}

// Reads the program name from `line` at `pos`, leaving `pos` on the
// separator (or the end) that closed it.
std::u16string ReadProgramName(std::u16string_view line, std::size_t& pos) {
  std::u16string name;
  bool quoted = false;
  for (; pos < line.size(); ++pos) {
    char16_t c = line[pos];
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && IsSeparator(c)) {
      break;
    } else {
      name += c;
    }
  }
  return name;
}

// Reads one later argument starting at `pos` (not a separator).
std::u16string ReadArgument(std::u16string_view line, std::size_t& pos) {
  std::u16string argument;
  bool quoted = false;
  while (pos < line.size()) {
    char16_t c = line[pos];
    if (!quoted && IsSeparator(c)) break;
    if (c == u'\\') {
      std::size_t run = 0;
      while (pos < line.size() && line[pos] == u'\\') ++run, ++pos;
      if (pos < line.size() && line[pos] == u'"') {
        argument.append(run / 2, u'\\');
        if (run % 2 == 1) {
          argument += u'"';
          ++pos;
        }
        // With an even run the quote is left for the next round to switch quoting.
      } else {
        argument.append(run, u'\\');
      }
      continue;
    }
    if (c == u'"') {
      if (quoted && pos + 1 < line.size() && line[pos + 1] == u'"') {
        argument += u'"';
        pos += 2;
        quoted = false;
        continue;
      }
      quoted = !quoted;
      ++pos;
      continue;
    }
    argument += c;
    ++pos;
  }
  return argument;
}

// The arguments this process was started with, as the kernel holds them.
std::vector<std::u16string> OwnArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::u16string> arguments;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    arguments.push_back(Utf8ToUtf16(std::string_view(bytes).substr(start, end - start)));
    start = end + 1;
  }
  return arguments;
}

}  // namespace

std::u16string QuoteArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(kNeedsQuotes) == std::u16string_view::npos) {
    return std::u16string(argument);
  }
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      quoted.append(2 * backslashes + 1, u'\\');  // 2n+1 backslashes + quote: n backslashes and the quote
    } else {
      quoted.append(backslashes, u'\\');  // not before a quote: literal
    }
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, u'\\');  // before the closing quote: doubled
  quoted += u'"';
  return quoted;
}

std::optional<std::u16string> BuildCommandLine(std::span<const std::u16string> arguments) {
  std::u16string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    if (argument.find(u'\0') != std::u16string::npos) return std::nullopt;
    if (i == 0) {
      auto name = QuoteProgramName(argument);
      if (!name) return std::nullopt;
      line += *name;
    } else {
      line += u' ';
      line += QuoteArgument(argument);
    }
  }
  return line;
}

std::vector<std::u16string> ParseCommandLine(std::u16string_view command_line) {
  std::vector<std::u16string> arguments;
  if (command_line.empty()) return arguments;
  std::size_t pos = 0;
  arguments.push_back(ReadProgramName(command_line, pos));
  for (;;) {
    while (pos < command_line.size() && IsSeparator(command_line[pos])) ++pos;
    if (pos >= command_line.size()) break;
    arguments.push_back(ReadArgument(command_line, pos));
  }
  return arguments;
}

}  // namespace platform

extern "C" LPWSTR WINAPI GetCommandLineW() {
  static std::u16string* line = nullptr;  // kept for the life of the process, as Windows keeps it
  static std::once_flag once;
  std::call_once(once, [] {
    std::vector<std::u16string> arguments = platform::OwnArguments();
    auto built = platform::BuildCommandLine(arguments);
    if (!built && !arguments.empty()) {
      // A program name with a double quote cannot be written; dropping the
      // quotes keeps every later argument exact.
      std::erase(arguments.front(), u'"');
      built = platform::BuildCommandLine(arguments);
    }
    line = new std::u16string(built.value_or(std::u16string()));
  });
  return line->data();
}
