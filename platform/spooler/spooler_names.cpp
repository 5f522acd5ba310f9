#include "spooler_names.h"

#include "platform/base/machine_root.h"
#include "platform/base/wide_string.h"

namespace platform::internal::spooler {
namespace {

constexpr std::size_t kMaxQueueNameChars = 220;

struct Prefix {
  std::u16string_view text;
  NameKind kind;
};
constexpr Prefix kXcvPrefixes[] = {
    {u",XcvPort ", NameKind::kXcvPort},
    {u",XcvMonitor ", NameKind::kXcvMonitor},
};
constexpr std::u16string_view kRouterSuffixes[] = {u",LocalOnly", u",LocalsplOnly"};

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// A name cut at its server: for \\server\rest the server, whether it is
// another computer than this one, and what follows its backslash (if
// anything does); a name without a server is all rest.
struct ServerSplit {
  bool remote;
  std::u16string_view server;
  std::u16string_view rest;
  bool has_rest;
};
ServerSplit SplitServer(std::u16string_view name) {
  if (!name.starts_with(u"\\\\")) return {false, {}, name, true};
  std::u16string_view after = name.substr(2);
  std::size_t slash = after.find(u'\\');
  std::u16string_view server = after.substr(0, slash);
  bool has_rest = slash != std::u16string_view::npos;
  std::u16string_view rest = has_rest ? after.substr(slash + 1) : std::u16string_view();
  return {!platform::IsThisComputer(server), server, rest, has_rest};
}

}  // namespace

std::u16string FoldName(std::u16string_view name) {
  std::u16string folded;
  folded.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t cp = name[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    }
    AppendCodePoint(folded, FoldCase(cp));
  }
  return folded;
}

std::u16string ThisComputerUncName() { return u"\\\\" + ReadMachineSettings().computer_name; }

std::u16string FullPrinterName(std::u16string_view server, std::u16string_view name) {
  if (server.empty()) return std::u16string(name);
  std::u16string full = u"\\\\";
  full.append(server);
  full.push_back(u'\\');
  full.append(name);
  return full;
}

std::optional<ParsedName> ParsePrinterName(std::u16string_view name) {
  for (std::u16string_view suffix : kRouterSuffixes) {
    if (EndsWithIgnoreCase(name, suffix)) {
      name.remove_suffix(suffix.size());
      break;
    }
  }
  if (name.empty()) return ParsedName{NameKind::kServer, {}};

  ServerSplit local = SplitServer(name);
  if (local.remote) {
    // Another server: only its printers are known here, as connections.
    if (local.server.empty() || !local.has_rest || local.rest.empty() || local.rest.starts_with(u',')) {
      return std::nullopt;
    }
    return ParsedName{NameKind::kPrinter, std::u16string(name)};
  }
  if (!local.has_rest || local.rest.empty()) return ParsedName{NameKind::kServer, {}};

  for (const Prefix& prefix : kXcvPrefixes) {
    if (StartsWithIgnoreCase(local.rest, prefix.text)) {
      std::u16string_view target = local.rest.substr(prefix.text.size());
      if (target.empty()) return std::nullopt;
      return ParsedName{prefix.kind, std::u16string(target)};
    }
  }
  if (local.rest.find_first_of(u",\\") != std::u16string_view::npos) return std::nullopt;
  return ParsedName{NameKind::kPrinter, std::u16string(local.rest)};
}

bool IsValidQueueName(std::u16string_view name) {
  return !name.empty() && name.size() <= kMaxQueueNameChars && name.find_first_of(u",\\") == std::u16string_view::npos;
}

}  // namespace platform::internal::spooler
