#include "help_topic_map.h"

namespace caddow {
namespace {

struct TopicPair {
  DWORD control;
  DWORD topic;
};

// The controls of the pages and dialogs that are shown: the Paper page
// (11xx, 12xx, 1001, 1002), the FAX page (16xx, 1003), the Options dialog
// (1702), the Communication page (1801), and the buttons OK, Cancel and Help.
// clang-format off
constexpr TopicPair kShownPairs[] = {
    {1001, 5020}, {1002, 5021}, {1003, 5020},
    {1106, 2020}, {1107, 2020},
    {1108, 2080}, {1109, 2080}, {1110, 2080},
    {1112, 2140}, {1114, 2140}, {1115, 2140}, {1116, 2140},
    {1113, 2160},
    {1117, 2040}, {1118, 2040},
    {1205, 2390}, {1206, 2390},
    {1228, 2480}, {1229, 2480},
    {1651, 2740}, {1654, 2750}, {1655, 2751},
    {1601, 2900}, {1602, 2901}, {1603, 2902},
    {1604, 2910}, {1606, 2911}, {1607, 2912}, {1608, 2913}, {1615, 2914}, {1605, 2915},
    {1609, 2920}, {1610, 2922}, {1611, 2921},
    {1616, 2930}, {1618, 2932}, {1619, 2931},
    {1801, 2925},
    {1702, 2880},
    {1, 5501}, {2, 5500}, {9, 5502},
};
// clang-format on

// The printer-feature pages carry controls in their templates that are never
// shown. Their help is kept by a plain rule rather than a hand-written table:
// inside each range below, the first and the last id and every id whose
// distance from the first is not 1, 4, 7 ... (3n + 1) have a topic, and the
// topic is 2000 + 2 x (id - 1100), so 1101 has 2002 and 1902 has 3604. Ids the
// shown controls already map keep their shown topic only.
struct IdRange {
  DWORD first;
  DWORD last;
};
constexpr IdRange kHiddenRanges[] = {
    {1101, 1104}, {1119, 1124}, {1131, 1132}, {1151, 1166}, {1171, 1171}, {1201, 1230}, {1251, 1286},
    {1303, 1315}, {1402, 1419}, {1451, 1451}, {1552, 1564}, {1656, 1656}, {1901, 1902},
};

constexpr DWORD HiddenTopic(DWORD id) { return 2000 + 2 * (id - 1100); }

constexpr bool IsShown(DWORD id) {
  for (const TopicPair& pair : kShownPairs) {
    if (pair.control == id) return true;
  }
  return false;
}

constexpr bool HasHiddenTopic(const IdRange& range, DWORD id) {
  if (IsShown(id)) return false;
  if (id == range.first || id == range.last) return true;
  return (id - range.first) % 3 != 1;
}

constexpr std::array<DWORD, 2 * (kHelpTopicPairs + 1)> BuildHelpTopicMap() {
  std::array<DWORD, 2 * (kHelpTopicPairs + 1)> map{};
  std::size_t at = 0;
  for (const TopicPair& pair : kShownPairs) {
    map[at++] = pair.control;
    map[at++] = pair.topic;
  }
  for (const IdRange& range : kHiddenRanges) {
    for (DWORD id = range.first; id <= range.last; ++id) {
      if (!HasHiddenTopic(range, id)) continue;
      map[at++] = id;
      map[at++] = HiddenTopic(id);
    }
  }
  // Every pair is filled and the last one is left {0, 0}; a rule that made
  // one pair more would have written past the array, which a constant
  // expression refuses to compile.
  if (at != 2 * kHelpTopicPairs) throw "the help topic map does not hold 139 pairs";
  return map;
}

}  // namespace

constexpr std::array<DWORD, 2 * (kHelpTopicPairs + 1)> HelpTopicMap = BuildHelpTopicMap();
static_assert(HelpTopicMap.size() == 2 * (139 + 1));
static_assert(HelpTopicMap[2 * kHelpTopicPairs] == 0 && HelpTopicMap[2 * kHelpTopicPairs + 1] == 0);
static_assert(HiddenTopic(1101) >= 2000 && HiddenTopic(1902) <= 4400);

DWORD HelpTopicOf(int control_id) {
  if (control_id == 0) return 0;
  for (std::size_t at = 0; HelpTopicMap[at] != 0; at += 2) {
    if (HelpTopicMap[at] == static_cast<DWORD>(control_id)) return HelpTopicMap[at + 1];
  }
  return 0;
}

}  // namespace caddow
