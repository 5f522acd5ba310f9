#include "pjl_tables.h"

#include "bk_log.h"

namespace brimlet {
namespace {

constexpr const char16_t* kEnterLanguage[] = {u"GDIP", u"GDIF", u"GDIF", u"GDIX", nullptr};
constexpr const char16_t* kOffOn[] = {u"OFF", u"ON", nullptr};
constexpr const char16_t* kOnOff[] = {u"ON", u"OFF", nullptr};
constexpr const char16_t* kFaxItem[] = {u"TX", u"PRIVATE", u"PUBLIC", u"COVERPAGE", nullptr};
constexpr const char16_t* kFinisherPosition[] = {u"OFF", u"UPPER", u"LOWER", u"LEFT", u"RIGHT", nullptr};
constexpr const char16_t* kStaplePoint[] = {u"UPPERLEFT", u"MIDDLE", u"UPPERRIGHT", nullptr};
constexpr const char16_t* kPunchHoles[] = {u"2", u"3", nullptr};
constexpr const char16_t* kBinding[] = {u"LONGEDGE", u"SHORTEDGE", nullptr};
constexpr const char16_t* kStack[] = {u"OFF", u"SHIFT", u"ROTATE", nullptr};
constexpr const char16_t* kOutputOrder[] = {u"NORMAL", u"REVERSE", nullptr};
constexpr const char16_t* kOutbin[] = {u"UPPER", u"LOWER", nullptr};
constexpr const char16_t* kImageFormat[] = {u"MH", u"MMR", u"JBIG", u"MR", nullptr};
constexpr const char16_t* kInTray[] = {u"AUTO",  u"TRAY1",      u"TRAY2",     u"TRAY3", u"TRAY4",
                                       u"TRAY5", u"MANUALTRAY", u"LARGETRAY", nullptr};
constexpr const char16_t* kMediaType[] = {u"PLAIN", u"TRANSPARENCY", u"THICK", u"SPECIAL",
                                          u"POST",  u"ENVELOPE",     nullptr};
constexpr const char16_t* kOrientation[] = {u"PORTRAIT", u"LANDSCAPE", nullptr};
constexpr const char16_t* kPaper[] = {u"A4",      u"A5",     u"A6",     u"LETTER",     u"LEGAL", u"COM10",
                                      u"A3",      u"DL",     u"JISB4",  u"JISB5",      u"JPOST", u"LEDGER",
                                      u"HALFLETTER", u"EXECUTIVE", u"F4", u"MONARCH", u"CUSTOM", u"JPOSTD",
                                      u"LEGAL13", u"C5",     u"8K",     u"16K",        u"CHOU4", u"KAKU2",
                                      nullptr};

// A table without its terminator within this many entries is broken; its default is used.
constexpr int kMaxTableEntries = 32;

}  // namespace

const PjlValueTable kEnterLanguageWords{kEnterLanguage, 0};
const PjlValueTable kSecurityWords{kOffOn, 0};
const PjlValueTable kFaxBrowserWords{kOnOff, 1};
const PjlValueTable kFaxItemWords{kFaxItem, 0};
const PjlValueTable kFaxTxDocWords{kOffOn, 0};
const PjlValueTable kDuplexWords{kOffOn, 0};
const PjlValueTable kStapleWords{kFinisherPosition, 3};
const PjlValueTable kStaplePointWords{kStaplePoint, 0};
const PjlValueTable kPunchWords{kFinisherPosition, 3};
const PjlValueTable kPunchHolesWords{kPunchHoles, 0};
const PjlValueTable kBindingWords{kBinding, 0};
const PjlValueTable kStackWords{kStack, 0};
const PjlValueTable kEconoModeWords{kOffOn, 0};
const PjlValueTable kOutputOrderWords{kOutputOrder, 0};
const PjlValueTable kOutbinWords{kOutbin, 0};
const PjlValueTable kImageFormatWords{kImageFormat, 1};
const PjlValueTable kCrissCrossWords{kOffOn, 0};
const PjlValueTable kInTrayWords{kInTray, 0};
const PjlValueTable kMediaTypeWords{kMediaType, 0};
const PjlValueTable kOrientationWords{kOrientation, 0};
const PjlValueTable kPaperWords{kPaper, 0};
const PjlValueTable kPageDuplexWords{kOffOn, 0};
const PjlValueTable kSlowSpeedWords{kOffOn, 0};

std::u16string_view PjlWord(const PjlValueTable& table, int index) {
  int count = 0;
  while (count < kMaxTableEntries && table.words[count] != nullptr) ++count;
  if (count == kMaxTableEntries) {
    BkLog(u"    //GetCountArrangement End error (%d)\n", kMaxTableEntries);
    BkLog(u"  //validateArrang End Error (-1)\n");
    return table.words[table.default_index];
  }
  if (count == 0) {
    BkLog(u"  //validateArrang End Error (-1)\n");
    return table.words[table.default_index];
  }
  if (index < 0 || index >= count) {
    BkLog(u"  //validateArrang End Error (%d), Def:[%d]\n", index, table.default_index);
    return table.words[table.default_index];
  }
  return table.words[index];
}

bool IsRightTurnPaper(int paper_index) { return paper_index == 1 || paper_index == 9 || paper_index == 12; }

}  // namespace brimlet
