// Reading a resource text into a module's resource script.
#include "script_parser.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/base/unicode.h"
#include "platform/user/control_styles.h"
#include "platform/user/window_styles.h"
#include "script_lexer.h"
#include "style_names.h"

namespace rescomp {
namespace {

struct Styles {
  DWORD set = 0;
  DWORD removed = 0;
};

constexpr std::string_view kOrdinalClasses[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
constexpr WORD kFirstOrdinalClass = 0x0080;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

class Parser {
 public:
  Parser(std::vector<Line> lines, std::string where, std::filesystem::path folder, ResourceScript& script)
      : lines_(std::move(lines)), where_(std::move(where)), folder_(std::move(folder)), script_(script) {}

  void Run() {
    while (next_ < lines_.size()) {
      const Line& line = lines_[next_++];
      const std::string& keyword = Word(line, 0);
      if (keyword == "string") {
        StringStatement(line);
      } else if (keyword == "dialog") {
        DialogBlock(line);
      } else if (keyword == "bitmap") {
        script_.bitmaps.push_back(ImageStatement(line));
      } else if (keyword == "icon") {
        script_.icons.push_back(ImageStatement(line));
      } else if (keyword == "version") {
        VersionBlock(line);
      } else {
        Fail(line, "unknown statement \"" + keyword + "\"");
      }
    }
  }

 private:
  [[noreturn]] void Fail(const Line& line, const std::string& message) const {
    throw ScriptError(where_ + ":" + std::to_string(line.number) + ": " + message);
  }

  void Count(const Line& line, std::size_t least, std::size_t most, const char* usage) const {
    if (line.tokens.size() < least || line.tokens.size() > most) Fail(line, std::string("usage: ") + usage);
  }

  const std::string& Word(const Line& line, std::size_t index) const {
    const Token& token = line.tokens.at(index);
    if (token.is_text) Fail(line, "a word is wanted where \"" + token.value + "\" stands");
    return token.value;
  }

  long long Number(const Line& line, std::size_t index, long long least, long long most, const char* what) const {
    const Token& token = line.tokens.at(index);
    long long value = 0;
    bool parsed = false;
    if (!token.is_text) {
      if (auto named = ValueOfName(token.value)) {
        value = *named;
        parsed = true;
      } else {
        std::string_view text = token.value;
        bool negative = !text.empty() && text[0] == '-';
        if (negative) text.remove_prefix(1);
        int base = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 16 : 10;
        if (base == 16) text.remove_prefix(2);
        parsed = !text.empty() && text.size() <= 10;
        for (char c : text) {
          int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                          ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                          : -1;
          if (digit < 0) parsed = false;
          value = value * base + digit;
        }
        if (negative) value = -value;
      }
    }
    if (!parsed || value < least || value > most) {
      Fail(line, std::string(what) + " must be a number from " + std::to_string(least) + " to " + std::to_string(most));
    }
    return value;
  }

  std::u16string Text(const Line& line, std::size_t index, const char* what) const {
    const Token& token = line.tokens.at(index);
    if (!token.is_text) Fail(line, std::string(what) + " must be a text in quotes");
    auto wide = platform::Utf8ToUtf16Strict(token.value);
    if (!wide) Fail(line, std::string(what) + " is not UTF-8");
    return *wide;
  }

  Name ParseName(const Line& line, std::size_t index) const {
    if (line.tokens.at(index).is_text) {
      std::u16string text = Text(line, index, "a name");
      if (text.empty()) Fail(line, "a name must not be empty");
      return Name{0, text};
    }
    return Name{static_cast<WORD>(Number(line, index, 1, 0xFFFF, "a name")), {}};
  }

  Styles ParseStyles(const Line& line, std::size_t index) const {
    const std::string& text = Word(line, index);
    Styles styles;
    std::size_t start = 0;
    for (;;) {
      std::size_t bar = text.find('|', start);
      std::string part = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      bool remove = !part.empty() && part[0] == '~';
      if (remove) part.erase(0, 1);
      Line single{line.number, {Token{false, part}}};
      DWORD value = static_cast<DWORD>(Number(single, 0, 0, 0xFFFFFFFFLL, ("style \"" + part + "\"").c_str()));
      (remove ? styles.removed : styles.set) |= value;
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    return styles;
  }

  SHORT Coordinate(const Line& line, std::size_t index) const {
    return static_cast<SHORT>(Number(line, index, -32768, 32767, "a position or size"));
  }

  // The lines of a block up to its "end"; a block inside it ("strings" in
  // "version") keeps its own "end" among the lines.
  std::vector<const Line*> Block(const Line& opening) {
    std::vector<const Line*> body;
    int depth = 0;
    while (next_ < lines_.size()) {
      const Line& line = lines_[next_++];
      const bool is_word = !line.tokens[0].is_text;
      if (is_word && line.tokens[0].value == "strings") ++depth;
      if (is_word && line.tokens[0].value == "end") {
        Count(line, 1, 1, "end");
        if (depth == 0) return body;
        --depth;
      }
      body.push_back(&line);
    }
    Fail(opening, "\"" + opening.tokens[0].value + "\" has no \"end\"");
  }

  void StringStatement(const Line& line) {
    Count(line, 3, 3, "string ID TEXT");
    StringResource string{static_cast<UINT>(Number(line, 1, 0, 0xFFFF, "a string id")), Text(line, 2, "a string")};
    if (string.text.empty()) Fail(line, "string " + std::to_string(string.id) + " is empty");
    for (const StringResource& other : script_.strings) {
      if (other.id == string.id) Fail(line, "string " + std::to_string(string.id) + " is given twice");
    }
    script_.strings.push_back(std::move(string));
  }

  void DialogBlock(const Line& opening) {
    Count(opening, 6, 6, "dialog NAME X Y CX CY");
    DialogResource dialog;
    dialog.name = ParseName(opening, 1);
    for (const DialogResource& other : script_.dialogs) {
      if (other.name == dialog.name) Fail(opening, "a dialog of that name is given twice");
    }
    dialog.x = Coordinate(opening, 2);
    dialog.y = Coordinate(opening, 3);
    dialog.cx = Coordinate(opening, 4);
    dialog.cy = Coordinate(opening, 5);
    std::vector<std::string> seen;
    for (const Line* line : Block(opening)) {
      const std::string& keyword = Word(*line, 0);
      if (keyword != "control") {
        if (std::find(seen.begin(), seen.end(), keyword) != seen.end()) Fail(*line, "\"" + keyword + "\" is given twice");
        seen.push_back(keyword);
      }
      if (keyword == "style") {
        Count(*line, 2, 2, "style STYLES");
        dialog.style = ParseStyles(*line, 1).set;
      } else if (keyword == "exstyle") {
        Count(*line, 2, 2, "exstyle STYLES");
        dialog.ex_style = ParseStyles(*line, 1).set;
      } else if (keyword == "caption") {
        Count(*line, 2, 2, "caption TEXT");
        dialog.caption = Text(*line, 1, "a caption");
      } else if (keyword == "font") {
        Count(*line, 3, 6, "font POINTS FACE [WEIGHT [ITALIC [CHARSET]]]");
        dialog.has_font = true;
        dialog.point_size = static_cast<WORD>(Number(*line, 1, 1, 0xFFFF, "a point size"));
        dialog.face = Text(*line, 2, "a font face");
        if (line->tokens.size() > 3) dialog.weight = static_cast<WORD>(Number(*line, 3, 0, 1000, "a weight"));
        if (line->tokens.size() > 4) dialog.italic = static_cast<BYTE>(Number(*line, 4, 0, 1, "italic"));
        if (line->tokens.size() > 5) dialog.charset = static_cast<BYTE>(Number(*line, 5, 0, 255, "a character set"));
      } else if (keyword == "class") {
        Count(*line, 2, 2, "class TEXT");
        dialog.window_class = Text(*line, 1, "a class");
      } else if (keyword == "menu") {
        Count(*line, 2, 2, "menu NAME");
        dialog.menu = ParseName(*line, 1);
      } else if (keyword == "control") {
        dialog.controls.push_back(Control(*line));
      } else {
        Fail(*line, "unknown dialog statement \"" + keyword + "\"");
      }
    }
    if (dialog.has_font) dialog.style |= DS_SETFONT;
    script_.dialogs.push_back(std::move(dialog));
  }

  ControlItem Control(const Line& line) {
    Count(line, 8, 10, "control ID CLASS TEXT X Y CX CY [STYLES [EXSTYLES]]");
    ControlItem control;
    control.id = static_cast<DWORD>(Number(line, 1, -1, 0xFFFFFFFFLL, "a control id"));
    const Token& class_token = line.tokens[2];
    auto ordinal = std::find_if(std::begin(kOrdinalClasses), std::end(kOrdinalClasses),
                                [&](std::string_view name) { return EqualsNoCase(name, class_token.value); });
    if (ordinal != std::end(kOrdinalClasses)) {
      control.class_ordinal = static_cast<WORD>(kFirstOrdinalClass + (ordinal - std::begin(kOrdinalClasses)));
    } else {
      auto wide = platform::Utf8ToUtf16Strict(class_token.value);
      if (!wide || wide->empty()) Fail(line, "a control class must be a name");
      control.class_name = *wide;
    }
    const Token& text = line.tokens[3];
    if (!text.is_text && !text.value.empty() && text.value[0] == '#') {
      Line number{line.number, {Token{false, text.value.substr(1)}}};
      control.text_ordinal = static_cast<WORD>(Number(number, 0, 1, 0xFFFF, "a resource number after #"));
    } else {
      control.text = Text(line, 3, "a control's text (or #N)");
    }
    control.x = Coordinate(line, 4);
    control.y = Coordinate(line, 5);
    control.cx = Coordinate(line, 6);
    control.cy = Coordinate(line, 7);
    Styles styles = line.tokens.size() > 8 ? ParseStyles(line, 8) : Styles{};
    control.style = ((WS_CHILD | WS_VISIBLE) & ~styles.removed) | styles.set | WS_CHILD;
    if (line.tokens.size() > 9) control.ex_style = ParseStyles(line, 9).set;
    return control;
  }

  ImageResource ImageStatement(const Line& line) {
    const std::string& keyword = line.tokens[0].value;
    Count(line, 3, 3, (keyword + " NAME FILE").c_str());
    ImageResource image{ParseName(line, 1), {}, where_ + ":" + std::to_string(line.number)};
    auto& same_kind = keyword == "bitmap" ? script_.bitmaps : script_.icons;
    for (const ImageResource& other : same_kind) {
      if (other.name == image.name) Fail(line, "a " + keyword + " of that name is given twice");
    }
    std::u16string file = Text(line, 2, "a file name");
    image.file = folder_ / platform::ToPath(file);
    return image;
  }

  std::pair<DWORD, DWORD> VersionNumbers(const Line& line, std::size_t index) const {
    const std::string& text = Word(line, index);
    DWORD parts[4] = {};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
      std::size_t dot = text.find('.', start);
      if ((i < 3) != (dot != std::string::npos)) Fail(line, "a version is four numbers joined by dots");
      Line number{line.number, {Token{false, text.substr(start, dot == std::string::npos ? dot : dot - start)}}};
      parts[i] = static_cast<DWORD>(Number(number, 0, 0, 0xFFFF, "a version part"));
      start = dot + 1;
    }
    return {parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
  }

  void VersionBlock(const Line& opening) {
    Count(opening, 1, 1, "version");
    if (script_.version) Fail(opening, "a module has one version block");
    VersionResource version;
    bool has_file_version = false;
    std::vector<const Line*> body = Block(opening);
    for (std::size_t i = 0; i < body.size(); ++i) {
      const Line& line = *body[i];
      const std::string& keyword = Word(line, 0);
      auto flag = [&](DWORD& field, const char* what) {
        Count(line, 2, 2, (keyword + " NUMBER").c_str());
        field = static_cast<DWORD>(Number(line, 1, 0, 0xFFFFFFFFLL, what));
      };
      if (keyword == "fileversion") {
        Count(line, 2, 2, "fileversion A.B.C.D");
        std::tie(version.file_ms, version.file_ls) = VersionNumbers(line, 1);
        has_file_version = true;
      } else if (keyword == "productversion") {
        Count(line, 2, 2, "productversion A.B.C.D");
        version.product = VersionNumbers(line, 1);
      } else if (keyword == "fileflagsmask") {
        flag(version.flags_mask, "fileflagsmask");
      } else if (keyword == "fileflags") {
        flag(version.flags, "fileflags");
      } else if (keyword == "fileos") {
        flag(version.os, "fileos");
      } else if (keyword == "filetype") {
        flag(version.type, "filetype");
      } else if (keyword == "filesubtype") {
        flag(version.subtype, "filesubtype");
      } else if (keyword == "translation") {
        if (line.tokens.size() < 3 || line.tokens.size() % 2 == 0) Fail(line, "usage: translation LANGUAGE CODEPAGE ...");
        for (std::size_t t = 1; t < line.tokens.size(); t += 2) {
          version.translations.emplace_back(static_cast<WORD>(Number(line, t, 0, 0xFFFF, "a language")),
                                            static_cast<WORD>(Number(line, t + 1, 0, 0xFFFF, "a code page")));
        }
      } else if (keyword == "strings") {
        Count(line, 2, 2, "strings LANGUAGECODEPAGE");
        const std::string& key = Word(line, 1);
        if (key.size() != 8 || !std::all_of(key.begin(), key.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
          Fail(line, "a string table is named by eight hexadecimal digits (041104B0)");
        }
        VersionTable table{platform::Utf8ToUtf16(key), {}};
        for (++i; i < body.size(); ++i) {
          const Line& value = *body[i];
          if (Word(value, 0) == "end") break;
          if (Word(value, 0) != "value") Fail(value, "a string table holds \"value KEY TEXT\" lines and its \"end\"");
          Count(value, 3, 3, "value KEY TEXT");
          table.values.emplace_back(platform::Utf8ToUtf16(Word(value, 1)), Text(value, 2, "a value"));
        }
        version.tables.push_back(std::move(table));
      } else {
        Fail(line, "unknown version statement \"" + keyword + "\"");
      }
    }
    if (!has_file_version) Fail(opening, "a version block needs \"fileversion\"");
    script_.version = std::move(version);
  }

  std::vector<Line> lines_;
  std::size_t next_ = 0;
  std::string where_;
  std::filesystem::path folder_;
  ResourceScript& script_;
};

}  // namespace

void ParseResourceText(const std::filesystem::path& file, ResourceScript& script) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ScriptError(file.string() + ": cannot be read");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string where = file.filename().string();
  script.inputs.push_back(std::filesystem::absolute(file));
  Parser(SplitResourceText(text, where), where, file.parent_path(), script).Run();
}

}  // namespace rescomp
