// The plug-in's texts: which source the module chooses at load, what each
// lookup answers from it, the paper names that feed dmFormName and PrinterDB.
#include "ui_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver_common/devmode_build.h"
#include "driver_common/driver_text.h"
#include "driver_common/paper_names.h"
#include "driver_common/printer_data.h"
#include "lrc_file_builder.h"
#include "module_state.h"
#include "paper_names.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/registry.h"
#include "platform/user/display_fonts.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "settings_test_support.h"
#include "test_printer.h"
#include "text_sources.h"

namespace caddow {
namespace {

namespace fs = std::filesystem;
using lrc_test::RecordSpec;

// Only its address matters: SetUp uses it to find the module that holds the test code.
int g_own_marker = 0;

// The language file the tests write: Western, version 1.0.3.12, with the
// paper names, DC_PAPERNAMES' Letter and a decorated caption, without 11005.
std::vector<RecordSpec> LanguageRecords() {
  // Record 12102 carries the access key 'm', which lookups return as "&Mode simple"; record 12300
  // is in the file, but the version line never reads it.
  return {
      {.id = 2003, .text = u"Lettre"},
      {.id = 2000, .text = u"A4 (fichier)"},
      {.id = 15001, .text = u"Lettre (8,5 x 11 po)"},
      {.id = 12102, .text = u"Mode simple", .flags = kLrcHasAccessKey, .key = u'm'},
      {.id = 12300, .text = u"not the version line"},
  };
}

// Which source the module has open, in the order OpenSource checks them.
enum class Source { kNone, kLanguageFile, kGorlet };

// A plug-in folder with Vantor.ini and, as a test asks, a language file and
// the built Gorlet.so; the module's state as its load leaves it.
class TextSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One Western family: a string table in ANSI_CHARSET has a font, one in
    // SHIFTJIS_CHARSET none, whatever this machine has installed.
    platform::testing::DisplayFontsForTesting fonts;
    fonts.fonts = {{u"Western Sans", {"en"}}};
    platform::testing::SetDisplayFontsForTesting(fonts);
    // The test's own module stands in as the module, so lookups that fall back to its string table
    // read the test program's table.
    SetModuleHandle(platform::GetModuleOfAddress(&g_own_marker));
  }
  void TearDown() override {
    // Undoes Open, then SetUp, in reverse order, so no source, module handle or font list reaches
    // the next test.
    RemoveHelperTextLookup();
    CloseTextSources();
    SetModuleHandle(nullptr);
    platform::testing::SetDisplayFontsForTesting(std::nullopt);
  }

  fs::path LanguageFilePath() const { return settings_.plugin_folder() / "Caddow.lrc"; }
  // The character set is stored with the string table; with the one Western font from SetUp,
  // ANSI_CHARSET has a font and SHIFTJIS_CHARSET has none.
  void WriteLanguageFile(std::vector<RecordSpec> records, DWORD char_set = ANSI_CHARSET) const {
    lrc_test::FileSpec file;
    file.sections.push_back(lrc_test::StringTable(std::move(records), char_set));
    lrc_test::WriteLrcFile(LanguageFilePath(), lrc_test::BuildLrc(file));
  }
  // Opens the sources as the module's load does, with or without Gorlet.
  void Open(bool with_gorlet) {
    // An empty path means no Gorlet library is opened.
    OpenTextSourcesAt(platform::FromPath(LanguageFilePath()),
                      with_gorlet ? platform::FromPath(fs::path(GORLET_LIBRARY)) : u"");
    InstallHelperTextLookup();
  }
  static Source OpenSource() {
    // The language file is checked first, so with both open the answer is kLanguageFile.
    if (LanguageFile() != nullptr) return Source::kLanguageFile;
    if (ResourceLibrary() != nullptr) return Source::kGorlet;
    return Source::kNone;
  }
  // The looked-up text is copied into a std::u16string for comparison.
  static std::u16string Text(UINT id) { return std::u16string(GetUIText(id)); }

  driver_common::test::SettingsEnvironment settings_;
};

TEST_F(TextSourcesTest, TheLanguageFileElseGorletElseNone) {
  struct Case {
    const char* name;
    // letter is what lookup 2003 answers: the file's "Lettre", Gorlet's "Letter", or empty when
    // neither source is open.
    std::optional<DWORD> language_file_char_set;  // nullopt: no file
    bool broken_file;
    bool with_gorlet;
    Source source;
    const char16_t* letter;  // text 2003
  };
  const Case cases[] = {
      {"a good language file", ANSI_CHARSET, false, true, Source::kLanguageFile, u"Lettre"},
      {"a language file that fails its checks", ANSI_CHARSET, true, true, Source::kGorlet, u"Letter"},
      {"a language file without a font for its texts", SHIFTJIS_CHARSET, false, true, Source::kGorlet, u"Letter"},
      {"no language file", std::nullopt, false, true, Source::kGorlet, u"Letter"},
      {"neither", std::nullopt, false, false, Source::kNone, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a file; a case with a character set writes a new one.
    fs::remove(LanguageFilePath());
    if (c.language_file_char_set) {
      WriteLanguageFile(LanguageRecords(), *c.language_file_char_set);
      // Cutting off the last byte makes the file fail its checks, and the module falls back to
      // Gorlet.
      if (c.broken_file) fs::resize_file(LanguageFilePath(), fs::file_size(LanguageFilePath()) - 1);
    }
    Open(c.with_gorlet);
    EXPECT_EQ(OpenSource(), c.source);
    EXPECT_EQ(Text(2003), c.letter);
    // Closing leaves no source open, which the next line checks, so the next case opens from
    // scratch.
    CloseTextSources();
    EXPECT_EQ(OpenSource(), Source::kNone);
  }
}

TEST_F(TextSourcesTest, AnIdTheLanguageFileLacksComesFromTheOwnTableAndLeavesTheVersionLineClean) {
  WriteLanguageFile(LanguageRecords());
  Open(true);
  ASSERT_EQ(OpenSource(), Source::kLanguageFile);
  // 11005 is not in the file, so its text comes from the module's own table even though the
  // language file is open.
  EXPECT_EQ(Text(11005), u"Restore Defaults") << "the default button's caption";
  EXPECT_EQ(Text(12102), u"&Mode simple") << "the file's text, decorated";
  // An id in no source gives an empty string, not a failure.
  EXPECT_EQ(Text(4242), u"") << "an id no source has";
  EXPECT_EQ(Text(12300), u"Language 1.0.3.12") << "the file's version, never its record 12300, and no \" !\"";
}

TEST_F(TextSourcesTest, TheVersionLineNamesItsSource) {
  struct Case {
    const char* name;
    bool language_file;
    bool with_gorlet;
    const char16_t* line;
  };
  constexpr Case kCases[] = {
      {"language file", true, true, u"Language 1.0.3.12"},
      {"Gorlet", false, true, u"Language - English"},
      {"own string table", false, false, u"Language - English"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(LanguageFilePath());
    if (c.language_file) WriteLanguageFile(LanguageRecords());
    Open(c.with_gorlet);
    // The version line names the language file by its version, while Gorlet and the own table both
    // give "Language - English".
    EXPECT_EQ(Text(kLanguageVersionTextId), c.line);
    CloseTextSources();
  }
}

TEST_F(TextSourcesTest, LongTextsAreCutToTheirBuffers) {
  // A 1500-character text with only the language file open.
  WriteLanguageFile({{.id = 12151, .text = std::u16string(1500, u'x')}});
  Open(false);
  // GetUIText gives at most 999 characters, while LoadUIText cuts the same text to 127 in its
  // kLoadUITextChars buffer.
  EXPECT_EQ(Text(12151), std::u16string(999, u'x'));
  WCHAR buffer[kLoadUITextChars];
  LoadUIText(12151, buffer);
  EXPECT_EQ(std::u16string(buffer), std::u16string(127, u'x'));
}

TEST_F(TextSourcesTest, WithoutASourceLoadUITextReadsTheOwnTable) {
  Open(false);
  ASSERT_EQ(OpenSource(), Source::kNone);
  // The buffer starts with 'x', so the first result proves LoadUIText wrote into it.
  WCHAR buffer[kLoadUITextChars] = {u'x'};
  LoadUIText(15001, buffer);
  EXPECT_EQ(std::u16string(buffer), u"Letter (8.5 x 11 in)");
  LoadUIText(kLanguageVersionTextId, buffer);
  EXPECT_EQ(std::u16string(buffer), u" English") << "the table's own text, without the version line's start";
  // After " English" is in the buffer, an id with no text empties it rather than leaving the old
  // text.
  LoadUIText(2003, buffer);
  EXPECT_EQ(std::u16string(buffer), u"") << "the own table has no paper names for dmFormName";
}

// Default handling is enough; the class only gives the test a parent and a child with a control
// id.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

TEST_F(TextSourcesTest, ADialogItemTakesItsText) {
  WriteLanguageFile(LanguageRecords());
  Open(false);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &PlainProc;
  window_class.lpszClassName = u"Page";
  RegisterClassW(&window_class);
  HWND page = CreateWindowExW(0, u"Page", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // The child's id 1602 travels in the HMENU argument, as with any child window.
  HWND mode = CreateWindowExW(0, u"Page", u"", WS_CHILD, 0, 0, 10, 10, page,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(1602)), nullptr, nullptr);
  // The text for id 12102 from the language file, access key included, becomes the control's
  // window text.
  EXPECT_TRUE(SetDlgItemUIText(page, 1602, 12102));
  WCHAR text[32] = {};
  GetWindowTextW(mode, text, 32);
  EXPECT_EQ(std::u16string(text), u"&Mode simple");
  EXPECT_FALSE(SetDlgItemUIText(page, 1603, 12103)) << "a control the page lacks";
  DestroyWindow(page);
}

// ---- Paper names ----

std::u16string Slot(std::size_t row) { return std::u16string(driver_common::GetPaperNames().Name[row]); }

// An empty vector when the queue holds no PrinterDB value.
std::vector<BYTE> PrinterDbOf(const driver_common::test::TestPrinter& printer) {
  auto value = driver_common::ReadPrinterDataValue(printer.handle(), u"PrinterDB");
  return value ? value->bytes : std::vector<BYTE>{};
}

TEST_F(TextSourcesTest, WithoutAnySourceThePaperNamesAndPrinterDbAreEmpty) {
  Open(false);
  driver_common::LoadPaperNames();
  driver_common::test::TestPrinter printer(u"Fax");
  ASSERT_TRUE(WritePaperNamesAsPrinterDb(printer.handle()));
  // With no source every name is empty, yet PrinterDB is still written as 2560 zero bytes.
  EXPECT_EQ(PrinterDbOf(printer), std::vector<BYTE>(2560, 0));
  auto size = driver_common::ReadPrinterDataValue(printer.handle(), u"PrinterDBSize");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->type, static_cast<DWORD>(REG_DWORD));
  // PrinterDBSize is a REG_DWORD of 2560, stored little-endian: 0x0A00 gives the bytes 00 0A 00
  // 00.
  EXPECT_EQ(size->bytes, (std::vector<BYTE>{0x00, 0x0A, 0, 0}));
  auto devmode = driver_common::test::MakeDefaultDevMode();
  EXPECT_EQ(std::u16string(devmode->dm.dmFormName), u"");
}

TEST_F(TextSourcesTest, ThePaperNamesComeFromTheSourceIntoBothCopies) {
  struct Case {
    const char* name;
    bool language_file;
    const char16_t* a4;      // row 5, own code 0
    const char16_t* letter;  // row 0, own code 3
    const char16_t* monarch;  // row 15, own code 15
  };
  constexpr Case kCases[] = {
      {"Gorlet", false, u"A4", u"Letter", u"Envelope Monarch"},
      {"language file", true, u"A4 (fichier)", u"Lettre", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(LanguageFilePath());
    if (c.language_file) WriteLanguageFile(LanguageRecords());
    Open(true);
    driver_common::testing::ResetPaperNamesForTesting();
    // Sixteen names load in both cases; the language file has no Monarch name, so row 15 stays
    // empty there while Gorlet fills it.
    EXPECT_EQ(driver_common::LoadPaperNames(), 16u);
    EXPECT_EQ(Slot(5), c.a4);
    EXPECT_EQ(Slot(0), c.letter);
    EXPECT_EQ(Slot(15), c.monarch);
    // The names for dmFormName and those written as PrinterDB are two copies that must match byte
    // for byte.
    EXPECT_EQ(std::memcmp(&driver_common::GetPaperNames(), &driver_common::GetPrinterDbPaperNames(),
                          sizeof(driver_common::PAPERNAMES)),
              0);

    // Each case uses its own queue named after the case, so the PrinterDB read back is this
    // case's.
    driver_common::test::TestPrinter printer(u"Fax " + platform::Utf8ToUtf16(c.name));
    ASSERT_TRUE(WritePaperNamesAsPrinterDb(printer.handle()));
    std::vector<BYTE> stored = PrinterDbOf(printer);
    ASSERT_EQ(stored.size(), 2560u);
    // The stored bytes are the PrinterDB copy exactly, all 2560 of them.
    EXPECT_EQ(std::memcmp(stored.data(), &driver_common::GetPrinterDbPaperNames(), 2560), 0);
    auto devmode = driver_common::test::MakeDefaultDevMode();  // Letter: the machine measures in inches
    EXPECT_EQ(std::u16string(devmode->dm.dmFormName), c.letter);
    CloseTextSources();
  }
}

TEST_F(TextSourcesTest, ThePaperNamesLoadEmptyWhileTheModuleIsNotKnown) {
  Open(true);
  // The module handle is cleared after the sources are opened, so LoadPaperNames finds no module
  // to read from.
  SetModuleHandle(nullptr);
  driver_common::LoadPaperNames();
  EXPECT_EQ(Slot(0), u"");
  EXPECT_TRUE(driver_common::PaperNamesLoaded()) << "an empty load still counts";
}

}  // namespace
}  // namespace caddow
