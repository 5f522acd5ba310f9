// Looking texts up in a loaded file, their decorations, the fallback marker
// and the version text.
#include <gtest/gtest.h>

#include <memory>

#include "lrc/lrc_reader.h"
#include "lrc_file_builder.h"
#include "lrc_test_fonts.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"
#include "temp_folder.h"

namespace {

using lrc_test::FileSpec;
using lrc_test::RecordSpec;

// A text the reader allocated, freed with LocalFree.
struct LocalText {
  void operator()(WCHAR* text) const { LocalFree(text); }
};
using Text = std::unique_ptr<WCHAR, LocalText>;

std::u16string Show(const Text& text) { return text ? std::u16string(text.get()) : u"(null)"; }

class LrcLookup : public lrc_test::WithTestFonts {
 protected:
  void TearDown() override {
    ReleaseLrcReader(&state_);
    WithTestFonts::TearDown();
  }

  void Load(const FileSpec& file) {
    const auto path = folder_.path() / "Caddow.lrc";
    lrc_test::WriteLrcFile(path, lrc_test::BuildLrc(file));
    ReleaseLrcReader(&state_);
    state_ = AllocateLrcReaderState();
    ASSERT_TRUE(CLrcReader::LoadFile(state_, platform::FromPath(path).c_str()));
  }
  void LoadRecords(std::vector<RecordSpec> records) {
    FileSpec file;
    file.sections.push_back(lrc_test::StringTable(std::move(records)));
    Load(file);
  }
  Text Find(UINT id) { return Text(CLrcReader::FindString(state_, id)); }
  Text Version() { return Text(LrcVersionText(state_)); }

  platform::testing::TempFolder folder_;
  LrcReaderState* state_ = nullptr;
};

TEST_F(LrcLookup, TheFirstRecordWithTheIdWinsInFileOrder) {
  LoadRecords({{.id = 20, .text = u"First"}, {.id = 10, .text = u"Ten"}, {.id = 20, .text = u"Second"},
               {.id = 5, .text = u"Five"}});
  EXPECT_EQ(Show(Find(20)), u"First");
  EXPECT_EQ(Show(Find(10)), u"Ten");
  EXPECT_EQ(Show(Find(5)), u"Five");
  EXPECT_EQ(state_->fallback_marker, 0u);
}

TEST_F(LrcLookup, AMissingIdSetsTheFallbackMarkerForGood) {
  Load(lrc_test::GoodFile());
  EXPECT_EQ(Show(Version()), u"1.0.3.12");
  EXPECT_EQ(Find(11005), nullptr);
  EXPECT_EQ(state_->fallback_marker & 1, 1u);
  EXPECT_EQ(Show(Version()), u"1.0.3.12 !");
  // Found texts afterwards leave it set.
  EXPECT_EQ(Show(Find(10)), u"Cancel");
  EXPECT_EQ(Show(Version()), u"1.0.3.12 !");
}

TEST_F(LrcLookup, AUserInterfaceLookupLeavesTheMarkerAlone) {
  Load(lrc_test::GoodFile());
  state_->ui_lookup = 1;
  EXPECT_EQ(Find(11005), nullptr);
  EXPECT_EQ(state_->fallback_marker, 0u);
  EXPECT_EQ(Show(Version()), u"1.0.3.12");
  state_->ui_lookup = 0;
  EXPECT_EQ(Find(11005), nullptr);
  EXPECT_EQ(Show(Version()), u"1.0.3.12 !");
}

// A file without a string table answers nothing itself, so every text comes
// from the fallback and the version text says so.
TEST_F(LrcLookup, AFileWithoutTextsFallsBackForEveryId) {
  Load(FileSpec{});
  EXPECT_EQ(Find(10), nullptr);
  EXPECT_EQ(Show(Version()), u"1.0.3.12 !");
  EXPECT_EQ(CLrcReader::FindString(nullptr, 10), nullptr);
}

struct DecorationCase {
  const char16_t* text;
  WORD kind;
  BYTE flags;
  char16_t key;
  const char16_t* decorated;
};

constexpr DecorationCase kDecorations[] = {
    // The layout's own examples.
    {u"File", 0, 0x01, u'f', u"&File"},
    {u"Print", 0, 0x05, u'x', u"Print(&X)..."},
    {u"Save", 0, 0x11, u'S', u"Save(&S)"},
    {u"A&bout", 0, 0x01, u'b', u"A&bout"},
    {u"Open\tCtrl+O", 5, 0x05, u'o', u"&Open...\tCtrl+O"},
    {u"bAnana", 0, 0x01, u'a', u"b&Anana"},
    // A lower-case occurrence when there is no upper-case one.
    {u"Exit", 0, 0x01, u'X', u"E&xit"},
    // A text with its own marker gets no suffix either.
    {u"&Save", 0, 0x11, u's', u"&Save"},
    // No key, or its flag clear: no marker.
    {u"Plain", 0, 0x01, 0, u"Plain"},
    {u"Plain", 0, 0x00, u'p', u"Plain"},
    // Space, then "...", then ":".
    {u"Name", 0, 0x02, 0, u"Name:"},
    {u"Name", 0, 0x0E, 0, u"Name ...:"},
    {u"Name", 0, 0x0F, u'q', u"Name(&Q) ...:"},
    {u"", 0, 0x03, u'k', u"(&K):"},
    // Kind 5 keeps its part from the TAB on out of the search; other kinds do not.
    {u"Run\tCtrl+X", 5, 0x01, u'x', u"Run(&X)\tCtrl+X"},
    {u"Run\tCtrl+X", 0, 0x01, u'x', u"Run\tCtrl+&X"},
    {u"Open\tA&B", 5, 0x01, u'o', u"&Open\tA&B"},
    {u"Open", 5, 0x04, 0, u"Open..."},
    // Keys beyond ASCII.
    {u"Файл", 0, 0x01, u'ф', u"&Файл"},
};

TEST_F(LrcLookup, DecorationsFollowTheFlags) {
  std::vector<RecordSpec> records;
  for (std::size_t i = 0; i < std::size(kDecorations); ++i) {
    const DecorationCase& c = kDecorations[i];
    records.push_back({.id = static_cast<DWORD>(100 + i), .text = c.text, .flags = c.flags, .key = c.key,
                       .kind = c.kind});
  }
  LoadRecords(records);
  for (std::size_t i = 0; i < std::size(kDecorations); ++i) {
    SCOPED_TRACE(platform::Utf16ToUtf8(kDecorations[i].text) + " -> " +
                 platform::Utf16ToUtf8(kDecorations[i].decorated));
    EXPECT_EQ(Show(Find(static_cast<UINT>(100 + i))), kDecorations[i].decorated);
  }
}

// The text's block is its text size plus 18 bytes, zero-filled; the most a
// decoration adds fills it to the last character.
TEST_F(LrcLookup, TheTextBlockHoldsTheLongestDecoration) {
  LoadRecords({{.id = 1, .text = u"Print", .flags = 0x0F, .key = u'x'}});
  const Text text = Find(1);
  EXPECT_EQ(Show(text), u"Print(&X) ...:");
  EXPECT_EQ(LocalSize(text.get()), 12u + 18u);
  EXPECT_EQ(text.get()[14], 0);
}

TEST_F(LrcLookup, FormatLrcTextTakesARecordOfTheImage) {
  LoadRecords({{.id = 7, .text = u"Help", .flags = 0x01, .key = u'h'}});
  const BYTE* first_record = state_->string_table + 28;
  EXPECT_EQ(Show(Text(FormatLrcText(first_record))), u"&Help");
}

TEST_F(LrcLookup, VersionTexts) {
  FileSpec file;
  file.version = {255, 255, 255, 255};
  Load(file);
  EXPECT_EQ(Show(Version()), u"255.255.255.255");
  state_->fallback_marker = 1;
  const Text marked = Version();
  EXPECT_EQ(Show(marked), u"255.255.255.255 !");
  EXPECT_EQ(LocalSize(marked.get()), 18u * sizeof(WCHAR));

  file.version = {0, 0, 0, 0};
  Load(file);
  EXPECT_EQ(Show(Version()), u"0.0.0.0");
  EXPECT_EQ(Show(Text(LrcVersionText(nullptr))), u"-");
}

}  // namespace
