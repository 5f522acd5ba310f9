// ParseFixture: sections, keys and values, each key's field in a table.
#include "fixture.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace devsim {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A value as written: bare, or quoted with escapes.
std::optional<std::string> ReadValue(std::string_view raw, std::string& error) {
  if (raw.empty() || raw.front() != '"') return std::string(raw);
  if (raw.size() < 2 || raw.back() != '"') {
    error = "a quoted value must end with \"";
    return std::nullopt;
  }
  const std::string_view inner = raw.substr(1, raw.size() - 2);
  std::string value;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '"') {
      error = "a \" inside a quoted value must be written \\\"";
      return std::nullopt;
    }
    if (inner[i] != '\\') {
      value += inner[i];
      continue;
    }
    if (++i == inner.size()) {
      error = "a quoted value ends in a lone \\";
      return std::nullopt;
    }
    switch (inner[i]) {
      case '\\': value += '\\'; break;
      case '"': value += '"'; break;
      case 'n': value += '\n'; break;
      case 'r': value += '\r'; break;
      case 't': value += '\t'; break;
      case 'x': {
        const int high = i + 1 < inner.size() ? HexDigit(inner[i + 1]) : -1;
        const int low = i + 2 < inner.size() ? HexDigit(inner[i + 2]) : -1;
        if (high < 0 || low < 0) {
          error = "\\x needs two hexadecimal digits";
          return std::nullopt;
        }
        value += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: error = std::string("unknown escape \\") + inner[i]; return std::nullopt;
    }
  }
  return value;
}

template <typename Number>
bool ReadNumber(const std::string& text, Number& number, Number low, Number high) {
  Number value{};
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || status != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  number = value;
  return true;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string_view word = Trim(std::string_view(text).substr(start, comma - start));
    if (!word.empty()) words.emplace_back(word);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return words;
}

// Sets one key of the record being read; false with `error` for a bad value.
using KeySetter = std::function<bool(const std::string& value, std::string& error)>;
using KeyTable = std::map<std::string, KeySetter, std::less<>>;

KeySetter Text(std::string& field) {
  return [&field](const std::string& value, std::string&) {
    field = value;
    return true;
  };
}

KeySetter Book(std::string& field, std::string_view personal) {
  return [&field, personal](const std::string& value, std::string& error) {
    if (value != "shared" && value != personal) {
      error = "book is shared or " + std::string(personal);
      return false;
    }
    field = value;
    return true;
  };
}

template <typename Number>
KeySetter NumberKey(Number& field, Number low, Number high) {
  return [&field, low, high](const std::string& value, std::string& error) {
    if (ReadNumber(value, field, low, high)) return true;
    error = "a number from " + std::to_string(low) + " to " + std::to_string(high) + " is needed";
    return false;
  };
}

KeySetter FaultKey(AnswerFault& field) {
  return [&field](const std::string& value, std::string& error) {
    constexpr std::pair<std::string_view, AnswerFault> kFaults[] = {{"none", AnswerFault::kNone},
                                                                      {"silent", AnswerFault::kSilent},
                                                                      {"drip", AnswerFault::kDrip},
                                                                      {"close", AnswerFault::kClose},
                                                                      {"oversized", AnswerFault::kOversized}};
    for (auto [name, fault] : kFaults) {
      if (value == name) {
        field = fault;
        return true;
      }
    }
    error = "fault is none, silent, drip, close or oversized";
    return false;
  };
}

// The keys of a new record of `section`, appended to `fixture`; nullopt for
// an unknown section.
std::optional<KeyTable> BeginSection(std::string_view section, Fixture& fixture, bool& device_seen,
                                     std::string& error) {
  if (section == "device") {
    if (device_seen) {
      error = "[device] is given twice";
      return std::nullopt;
    }
    device_seen = true;
    return KeyTable{{"security_policy", NumberKey(fixture.security_policy, -1000000, 1000000)},
                    {"network_mode", [&fixture](const std::string& value, std::string& message) {
                       if (value != "0" && value != "1") {
                         message = "network_mode is 0 or 1";
                         return false;
                       }
                       fixture.network_mode = value == "1";
                       return true;
                     }},
                    {"sys_descr", Text(fixture.sys_descr)},
                    {"snmp_community", Text(fixture.snmp_community)}};
  }
  if (section == "user") {
    auto& user = fixture.users.emplace_back();
    return KeyTable{{"name", Text(user.name)},
                    {"password", Text(user.password)},
                    {"display_name", Text(user.display_name)},
                    {"group", Text(user.group)}};
  }
  if (section == "address") {
    auto& address = fixture.addresses.emplace_back();
    address.book = "shared";
    return KeyTable{{"book", Book(address.book, "personal")}, {"owner", Text(address.owner)},
                    {"id", Text(address.id)},                  {"comp", Text(address.comp)},
                    {"comp_kana", Text(address.comp_kana)},    {"name", Text(address.name)},
                    {"name_kana", Text(address.name_kana)},    {"fax", Text(address.fax)},
                    {"mail", Text(address.mail)}};
  }
  if (section == "group") {
    auto& group = fixture.groups.emplace_back();
    group.book = "shared";
    return KeyTable{{"book", Book(group.book, "personal")}, {"owner", Text(group.owner)},
                    {"name", Text(group.name)},              {"fax_id", Text(group.fax_id)},
                    {"mail_to_id", Text(group.mail_to_id)},  {"mail_cc_id", Text(group.mail_cc_id)},
                    {"mail_bcc_id", Text(group.mail_bcc_id)}};
  }
  if (section == "coverpage") {
    auto& page = fixture.cover_pages.emplace_back();
    page.book = "shared";
    return KeyTable{{"book", Book(page.book, "private")},
                    {"owner", Text(page.owner)},
                    {"id", Text(page.id)},
                    {"name", Text(page.name)}};
  }
  if (section == "transmission") {
    auto& transmission = fixture.transmissions.emplace_back();
    return KeyTable{{"service_no", Text(transmission.service_no)},
                    {"results", [&transmission](const std::string& value, std::string&) {
                       transmission.results = SplitList(value);
                       return true;
                     }}};
  }
  if (section.starts_with("cgi ")) {
    auto& cgi = fixture.cgis.emplace_back();
    cgi.path = std::string(Trim(section.substr(4)));
    if (!cgi.path.starts_with("/")) {
      error = "a [cgi] section names a path that starts with /";
      return std::nullopt;
    }
    return KeyTable{{"status", [&cgi](const std::string& value, std::string& message) {
                       int status = 0;
                       if (!ReadNumber(value, status, 100, 599)) {
                         message = "status is a number from 100 to 599";
                         return false;
                       }
                       cgi.status = status;
                       return true;
                     }},
                    {"content_type", [&cgi](const std::string& value, std::string&) {
                       cgi.content_type = value;
                       return true;
                     }},
                    {"body", [&cgi](const std::string& value, std::string&) {
                       cgi.body = value;
                       return true;
                     }},
                    {"fault", FaultKey(cgi.fault)},
                    {"drip_interval_ms", NumberKey<std::uint32_t>(cgi.drip_interval_ms, 1, 600000)},
                    {"close_after_bytes", NumberKey<std::size_t>(cgi.close_after_bytes, 0, std::size_t{1} << 30)},
                    {"oversized_bytes", NumberKey<std::size_t>(cgi.oversized_bytes, 0, std::size_t{1} << 34)}};
  }
  error = "unknown section [" + std::string(section) + "]";
  return std::nullopt;
}

}  // namespace

const FixtureUser* Fixture::FindUser(std::string_view name) const {
  for (const auto& user : users) {
    if (user.name == name) return &user;
  }
  return nullptr;
}

const FixtureCgi* Fixture::FindCgi(std::string_view path) const {
  for (const auto& cgi : cgis) {
    if (cgi.path == path) return &cgi;
  }
  return nullptr;
}

std::optional<Fixture> ParseFixture(std::string_view text, std::string& error) {
  // The records grow while they are read; the key tables point into them,
  // so the vectors must not move: reserve what the text can hold at most.
  Fixture fixture;
  const std::size_t sections = static_cast<std::size_t>(std::count(text.begin(), text.end(), '[')) + 1;
  fixture.users.reserve(sections);
  fixture.addresses.reserve(sections);
  fixture.groups.reserve(sections);
  fixture.cover_pages.reserve(sections);
  fixture.transmissions.reserve(sections);
  fixture.cgis.reserve(sections);

  std::optional<KeyTable> keys;
  std::vector<std::string> seen;
  bool device_seen = false;
  std::size_t line_number = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(line_number) + ": " + why;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;

    std::string why;
    if (line.front() == '[') {
      if (line.back() != ']') return fail("a section line ends with ]");
      keys = BeginSection(Trim(line.substr(1, line.size() - 2)), fixture, device_seen, why);
      if (!keys) return fail(why);
      seen.clear();
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("a line is [section] or key = value");
    if (!keys) return fail("a key comes before any section");
    const std::string key(Trim(line.substr(0, equals)));
    const auto setter = keys->find(key);
    if (setter == keys->end()) return fail("unknown key " + key);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) return fail(key + " is given twice");
    seen.push_back(key);
    auto value = ReadValue(Trim(line.substr(equals + 1)), why);
    if (!value || !setter->second(*value, why)) return fail(key + ": " + why);
  }
  return fixture;
}

std::optional<Fixture> LoadFixture(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the fixture " + path.string();
    return std::nullopt;
  }
  std::string text;
  text.resize(kMaxFixtureBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxFixtureBytes) {
    error = "the fixture " + path.string() + " is larger than " + std::to_string(kMaxFixtureBytes) + " bytes";
    return std::nullopt;
  }
  auto fixture = ParseFixture(text, error);
  if (!fixture) error = path.string() + ", " + error;
  return fixture;
}

}  // namespace devsim
