#include "dorvisk/language_class.h"

#include <string_view>

#include "dorvisk/program_log.h"

namespace {

// The characters of one tab, in table order.
struct TabRow {
  int tab;
  std::u16string_view characters;
};

// Each row: the hiragana row, its small forms, its voiced and semi-voiced
// forms, the same in katakana, then the half-width katakana of the plain row.
// The small tsu, the small wa, the long-vowel mark, ヴ and the half-width
// small kana are in no row.
constexpr TabRow kJapaneseRows[] = {
    {0, u"あいうえおぁぃぅぇぉアイウエオァィゥェォｱｲｳｴｵ"},
    {1, u"かきくけこがぎぐげごカキクケコガギグゲゴｶｷｸｹｺ"},
    {2, u"さしすせそざじずぜぞサシスセソザジズゼゾｻｼｽｾｿ"},
    {3, u"たちつてとだぢづでどタチツテトダヂヅデドﾀﾁﾂﾃﾄ"},
    {4, u"なにぬねのナニヌネノﾅﾆﾇﾈﾉ"},
    {5, u"はひふへほばびぶべぼぱぴぷぺぽハヒフヘホバビブベボパピプペポﾊﾋﾌﾍﾎ"},
    {6, u"まみむめもマミムメモﾏﾐﾑﾒﾓ"},
    {7, u"やゆよゃゅょヤユヨャュョﾔﾕﾖ"},
    {8, u"らりるれろラリルレロﾗﾘﾙﾚﾛ"},
    {9, u"わゐゑをんワヰヱヲンﾜｦﾝ"},
};

// Each group: capitals, small letters, full-width capitals, full-width small.
constexpr TabRow kEnglishRows[] = {
    {0, u"ABCabcＡＢＣａｂｃ"},         {1, u"DEFdefＤＥＦｄｅｆ"}, {2, u"GHIghiＧＨＩｇｈｉ"},
    {3, u"JKLjklＪＫＬｊｋｌ"},         {4, u"MNOmnoＭＮＯｍｎｏ"}, {5, u"PQRSpqrsＰＱＲＳｐｑｒｓ"},
    {6, u"TUVtuvＴＵＶｔｕｖ"},         {7, u"WXYZwxyzＷＸＹＺｗｘｙｚ"},
};

// A built-in table as its entries, ending with the entry of empty text and
// tab -1. Every character of the rows is a single UTF-16 unit.
template <std::size_t N>
void BuildBuiltInTable(const TabRow (&rows)[N], CLanguageClassArray& table) {
  for (const TabRow& row : rows) {
    for (char16_t c : row.characters) table.Add({CString(c), row.tab});
  }
  table.Add({CString(), -1});
}

void AppendUpToEnd(const CLanguageClassArray& from, CLanguageClassArray& to) {
  for (INT_PTR i = 0; i < from.GetSize() && from[i].tab != -1; ++i) to.Add(from[i]);
}

}  // namespace

void BuildLanguageClassTable(int language_mode, CLanguageClassArray& table) {
  CLanguageClassArray japanese;
  CLanguageClassArray english;
  BuildBuiltInTable(kJapaneseRows, japanese);
  BuildBuiltInTable(kEnglishRows, english);
  table.RemoveAll();
  if (language_mode == kLanguageJapanese) {
    dorvisk::LogPrintf(u"アドレス帳分類テーブル -> 日本語\n");
    AppendUpToEnd(japanese, table);
  } else {
    dorvisk::LogPrintf(u"アドレス帳分類テーブル -> 英語\n");
    AppendUpToEnd(english, table);
  }
}

int FindLanguageClassTab(const CLanguageClassArray& table, const CString& reading) {
  const std::u16string_view text = reading.GetView();
  for (INT_PTR i = 0; i < table.GetSize(); ++i) {
    const __TAG__LANGUAGECLASS__& entry = table[i];
    // An entry of empty text would be a prefix of everything; it ends a table.
    if (entry.text.IsEmpty()) continue;
    if (text.starts_with(entry.text.GetView())) return entry.tab;
  }
  return -1;
}
