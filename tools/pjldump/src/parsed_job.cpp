// ParsedJob's views: its lines, its pages, and the values of its SET lines.
#include "pjldump/pjl_parser.h"

namespace pjldump {
namespace {

template <typename Item>
std::vector<Item> ItemsOf(const ParsedJob& job) {
  std::vector<Item> out;
  for (const auto& item : job.items) {
    if (const auto* wanted = std::get_if<Item>(&item)) out.push_back(*wanted);
  }
  return out;
}

}  // namespace

std::vector<PjlLine> ParsedJob::Lines() const { return ItemsOf<PjlLine>(*this); }
std::vector<PageBlock> ParsedJob::Pages() const { return ItemsOf<PageBlock>(*this); }

std::vector<std::string> FindSetValues(const ParsedJob& job, std::string_view key) {
  std::vector<std::string> values;
  for (const auto& item : job.items) {
    const auto* line = std::get_if<PjlLine>(&item);
    if (!line) continue;
    if (auto value = SetLineValue(line->text, key)) values.emplace_back(*value);
  }
  return values;
}

std::optional<std::string> FindSetValue(const ParsedJob& job, std::string_view key) {
  // Later SET lines override earlier ones, so the last is the one in force.
  for (auto it = job.items.rbegin(); it != job.items.rend(); ++it) {
    const auto* line = std::get_if<PjlLine>(&*it);
    if (!line) continue;
    if (auto value = SetLineValue(line->text, key)) return std::string(*value);
  }
  return std::nullopt;
}

}  // namespace pjldump
