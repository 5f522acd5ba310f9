// The installed font families and their character sets, from fontconfig or
// from the list a test put in its place.
#include "display_font_list.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/unicode.h"
#include "platform/user/display_fonts.h"

namespace platform::user::internal {
namespace {

// The character sets a family can have, each with the fontconfig language
// that stands for it, its script name and its code-page bit (the bits of an
// OpenType OS/2 table's code-page range).
constexpr FontCharSet kFontCharSets[] = {
    {ANSI_CHARSET, "en", u"Western", 0},
    {EASTEUROPE_CHARSET, "pl", u"Central European", 1},
    {RUSSIAN_CHARSET, "ru", u"Cyrillic", 2},
    {GREEK_CHARSET, "el", u"Greek", 3},
    {TURKISH_CHARSET, "tr", u"Turkish", 4},
    {HEBREW_CHARSET, "he", u"Hebrew", 5},
    {ARABIC_CHARSET, "ar", u"Arabic", 6},
    {BALTIC_CHARSET, "lt", u"Baltic", 7},
    {THAI_CHARSET, "th", u"Thai", 16},
    {SHIFTJIS_CHARSET, "ja", u"Japanese", 17},
    {GB2312_CHARSET, "zh-cn", u"CHINESE_GB2312", 18},
    {HANGUL_CHARSET, "ko", u"Hangul", 19},
    {CHINESEBIG5_CHARSET, "zh-tw", u"CHINESE_BIG5", 20},
    {SYMBOL_CHARSET, nullptr, u"Symbol", 31},
};

std::mutex g_override_lock;
std::optional<testing::DisplayFontsForTesting> g_override;

std::optional<testing::DisplayFontsForTesting> OverrideInForce() {
  std::lock_guard<std::mutex> hold(g_override_lock);
  return g_override;
}

// One font as either source describes it.
struct FontFace {
  std::u16string family;
  bool symbol = false;
  bool scalable = false;
};

// Groups the fonts by family; `covers(font index, language)` says whether a
// font covers a language.
template <class Covers>
std::vector<DisplayFontFamily> GroupByFamily(const std::vector<FontFace>& faces, Covers covers) {
  std::map<std::u16string, DisplayFontFamily> families;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    DisplayFontFamily& family = families[faces[i].family];
    family.name = faces[i].family;
    family.scalable = family.scalable || faces[i].scalable;
    for (const FontCharSet& row : kFontCharSets) {
      const bool has = row.language ? covers(i, row.language) : faces[i].symbol;
      if (has && std::find(family.char_sets.begin(), family.char_sets.end(), &row) == family.char_sets.end())
        family.char_sets.push_back(&row);
    }
  }
  std::vector<DisplayFontFamily> result;
  for (auto& [name, family] : families) {
    std::sort(family.char_sets.begin(), family.char_sets.end());  // table order: the rows are one array
    result.push_back(std::move(family));
  }
  return result;
}

std::vector<DisplayFontFamily> FamiliesOfOverride(const testing::DisplayFontsForTesting& list) {
  std::vector<FontFace> faces;
  for (const auto& font : list.fonts) faces.push_back({font.family, font.symbol, font.scalable});
  return GroupByFamily(faces, [&](std::size_t i, const char* language) {
    const auto& languages = list.fonts[i].languages;
    return std::find(languages.begin(), languages.end(), language) != languages.end();
  });
}

struct FontSetFree {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetFree {
  void operator()(FcObjectSet* objects) const { FcObjectSetDestroy(objects); }
};

// fontconfig's list of every font with the properties the table needs. A
// list that cannot be had is an empty one: no font is installed.
std::vector<DisplayFontFamily> FamiliesOfFontconfig() {
  std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, ObjectSetFree> objects(
      FcObjectSetBuild(FC_FAMILY, FC_LANG, FC_SYMBOL, FC_SCALABLE, static_cast<char*>(nullptr)));
  if (!pattern || !objects) return {};
  std::unique_ptr<FcFontSet, FontSetFree> set(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!set) return {};

  std::vector<FontFace> faces;
  std::vector<const FcLangSet*> languages;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr) continue;
    FcBool symbol = FcFalse;
    FcBool scalable = FcFalse;
    FcPatternGetBool(font, FC_SYMBOL, 0, &symbol);
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch) langs = nullptr;
    faces.push_back({Utf8ToUtf16(reinterpret_cast<const char*>(family)), symbol == FcTrue, scalable == FcTrue});
    languages.push_back(langs);
  }
  // The language sets belong to the font set, which lives until the end.
  return GroupByFamily(faces, [&](std::size_t i, const char* language) {
    return languages[i] != nullptr &&
           FcLangSetHasLang(languages[i], reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
  });
}

}  // namespace

bool DisplayAvailable() {
  const auto list = OverrideInForce();
  return !list || list->display_available;
}

std::vector<DisplayFontFamily> ListDisplayFontFamilies() {
  const auto list = OverrideInForce();
  return list ? FamiliesOfOverride(*list) : FamiliesOfFontconfig();
}

}  // namespace platform::user::internal

namespace platform::testing {

void SetDisplayFontsForTesting(std::optional<DisplayFontsForTesting> fonts) {
  std::lock_guard<std::mutex> hold(user::internal::g_override_lock);
  user::internal::g_override = std::move(fonts);
}

}  // namespace platform::testing
