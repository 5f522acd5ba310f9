// Loading and validating language files: good files load, and every rule of
// the layout turns a damaged file away with its error and no buffer left.
#include <gtest/gtest.h>

#include <filesystem>

#include "lrc/lrc_reader.h"
#include "lrc_file_builder.h"
#include "lrc_test_fonts.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"
#include "temp_folder.h"

namespace {

using lrc_test::FileSpec;

// A header that fails its own checks leaves the error the successful file
// calls before it left, which is none.
constexpr DWORD kNoCodeOfItsOwn = ERROR_SUCCESS;

// Each test writes into its own temporary folder and loads into state_, which TearDown releases so
// no buffer outlives the test.
class LrcLoad : public lrc_test::WithTestFonts {
 protected:
  void TearDown() override {
    ReleaseLrcReader(&state_);
    WithTestFonts::TearDown();
  }

  // Every write goes to the same name, so each one replaces the file the last load read.
  std::u16string Write(const std::vector<BYTE>& bytes) {
    const auto path = folder_.path() / "Caddow.lrc";
    lrc_test::WriteLrcFile(path, bytes);
    return platform::FromPath(path);
  }

  // Loads into a fresh state; the error is the thread's last error after it.
  BOOL Load(const std::u16string& path, DWORD* error = nullptr) {
    // Releasing first lets a test load several times in a row, each time into a freshly allocated
    // state.
    ReleaseLrcReader(&state_);
    state_ = AllocateLrcReaderState();
    EXPECT_NE(state_, nullptr);
    // A sentinel: an error the load never touched would read back as 0xDEAD rather than pass as
    // ERROR_SUCCESS.
    SetLastError(0xDEAD);
    const BOOL loaded = CLrcReader::LoadFile(state_, path.c_str());
    if (error) *error = GetLastError();
    return loaded;
  }
  BOOL Load(const std::vector<BYTE>& bytes, DWORD* error = nullptr) { return Load(Write(bytes), error); }

  platform::testing::TempFolder folder_;
  LrcReaderState* state_ = nullptr;
};

TEST_F(LrcLoad, AGoodFileIsHeldWholeWithItsStringTable) {
  const auto bytes = lrc_test::BuildLrc(lrc_test::GoodFile());
  ASSERT_TRUE(Load(bytes));
  EXPECT_EQ(state_->file_size, bytes.size());
  EXPECT_EQ(state_->file_image, state_->owned_buffer);
  EXPECT_EQ(std::vector<BYTE>(state_->file_image, state_->file_image + state_->file_size), bytes);
  // The string table is the second section, behind the 152-byte header and the 24-byte first one.
  EXPECT_EQ(state_->string_table, state_->file_image + 152 + 24);
  // A fresh load has not yet had a lookup fall back.
  EXPECT_EQ(state_->fallback_marker, 0u);
}

// One way to spoil GoodFile: the trace name, the change made to the spec, and the last error the
// failed load must leave.
struct DamageCase {
  const char* name;
  void (*damage)(FileSpec&);
  DWORD error;
};

// The header cases expect kNoCodeOfItsOwn, while the section and record cases expect
// ERROR_HANDLE_EOF.
constexpr DamageCase kDamagedFiles[] = {
    {"wrong magic", [](FileSpec& f) { f.magic = {'K', 'V', 'L', 'Y'}; }, kNoCodeOfItsOwn},
    {"header size 151", [](FileSpec& f) { f.header_size = 151; }, kNoCodeOfItsOwn},
    {"header size 153", [](FileSpec& f) { f.header_size = 153; }, kNoCodeOfItsOwn},
    {"body size one byte over", [](FileSpec& f) { f.body_size = lrc_test::BodySizeOf(f) + 1; }, kNoCodeOfItsOwn},
    {"body size one byte under", [](FileSpec& f) { f.body_size = lrc_test::BodySizeOf(f) - 1; }, kNoCodeOfItsOwn},
    {"no mask for a body", [](FileSpec& f) { f.mask = 0; }, kNoCodeOfItsOwn},
    {"a type with two bits", [](FileSpec& f) { f.sections[0].type = 4 | 8; }, ERROR_HANDLE_EOF},
    {"two sections of one type", [](FileSpec& f) { f.sections.push_back(lrc_test::OtherSection(4)); },
     ERROR_HANDLE_EOF},
    {"two string tables", [](FileSpec& f) { f.sections.push_back(f.sections[1]); }, ERROR_HANDLE_EOF},
    {"a mask bit without its section", [](FileSpec& f) { f.mask = 1 | 2 | 4; }, ERROR_HANDLE_EOF},
    {"a section whose bit is not in the mask", [](FileSpec& f) { f.mask = 1; }, ERROR_HANDLE_EOF},
    {"a byte behind the last section", [](FileSpec& f) { f.body_tail = {0}; }, ERROR_HANDLE_EOF},
    {"section header size 15", [](FileSpec& f) { f.sections[0].header_size = 15; }, ERROR_HANDLE_EOF},
    {"section data size 0", [](FileSpec& f) { f.sections[0] = lrc_test::OtherSection(4, 0); }, ERROR_HANDLE_EOF},
    {"the last section one byte past the body",
     [](FileSpec& f) { f.sections[1].data_size = lrc_test::DataSizeOf(f.sections[1]) + 1; }, ERROR_HANDLE_EOF},
    {"a string-table header without room for its fields",
     [](FileSpec& f) {
       // Moving the 12 field bytes from the header to the data keeps the section's end in place.
       // 16 + (78 + 12) equals the true 28 + 78, so only the too-small header is wrong.
       f.sections[1].data_size = lrc_test::DataSizeOf(f.sections[1]) + 12;
       f.sections[1].header_size = 16;
     },
     ERROR_HANDLE_EOF},
    {"format word 2", [](FileSpec& f) { f.sections[1].format = 2; }, ERROR_HANDLE_EOF},
    {"record count 0", [](FileSpec& f) { f.sections[1].record_count = 0; }, ERROR_HANDLE_EOF},
    {"record count one over", [](FileSpec& f) { f.sections[1].record_count = 4; }, ERROR_HANDLE_EOF},
    {"record count one under", [](FileSpec& f) { f.sections[1].record_count = 2; }, ERROR_HANDLE_EOF},
    {"records one byte under the data", [](FileSpec& f) { f.sections[1].data_tail = {0}; }, ERROR_HANDLE_EOF},
    {"records one byte over the data", [](FileSpec& f) { f.sections[1].records[2].extra_size = 3; },
     ERROR_HANDLE_EOF},
    {"text size 0",
     [](FileSpec& f) { f.sections[1].records.push_back({.id = 40, .text = u"", .terminated = false}); },
     ERROR_HANDLE_EOF},
    {"text size 3",
     [](FileSpec& f) { f.sections[1].records.push_back({.id = 40, .text = u"A", .extra_size = 3, .text_size = 3}); },
     ERROR_HANDLE_EOF},
    {"extra size 1",
     [](FileSpec& f) {
       // Extra and text sizes 1 + 6 add up to the true 3 + 4 bytes (key plus one pad, "A" plus
       // NUL). The record still ends where it should, so only the extra size 1 is wrong.
       f.sections[1].records.push_back({.id = 40, .text = u"A", .extra_padding = 1, .extra_size = 1, .text_size = 6});
     },
     ERROR_HANDLE_EOF},
    {"a text without its NUL",
     [](FileSpec& f) { f.sections[1].records.push_back({.id = 40, .text = u"AB", .terminated = false}); },
     ERROR_HANDLE_EOF},
    {"a character set without an installed font", [](FileSpec& f) { f.sections[1].char_set = SHIFTJIS_CHARSET; },
     ERROR_HANDLE_EOF},
    {"no string table", [](FileSpec& f) { f.sections.pop_back(); }, ERROR_HANDLE_EOF},
};

// Every case starts from a fresh GoodFile. A refused file must leave no buffer, image or
// string-table pointer in the state.
TEST_F(LrcLoad, EachDamageMakesTheFileInvalid) {
  for (const DamageCase& c : kDamagedFiles) {
    SCOPED_TRACE(c.name);
    FileSpec file = lrc_test::GoodFile();
    c.damage(file);
    DWORD error = 0;
    EXPECT_FALSE(Load(lrc_test::BuildLrc(file), &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(state_->owned_buffer, nullptr);
    EXPECT_EQ(state_->file_image, nullptr);
    EXPECT_EQ(state_->string_table, nullptr);
  }
}

// A header with no sections is a whole file of 152 bytes with body size 0. It loads and has no
// string table, so a lookup in it finds nothing.
TEST_F(LrcLoad, AHeaderAloneLoadsWithoutAStringTable) {
  FileSpec file;
  const auto bytes = lrc_test::BuildLrc(file);
  ASSERT_EQ(bytes.size(), 152u);
  ASSERT_TRUE(Load(bytes));
  EXPECT_EQ(state_->file_size, 152u);
  EXPECT_NE(state_->owned_buffer, nullptr);
  EXPECT_EQ(state_->string_table, nullptr);
  EXPECT_EQ(CLrcReader::FindString(state_, 20), nullptr);

  // With an empty body the mask is not looked at.
  file.mask = 0x10;
  EXPECT_TRUE(Load(lrc_test::BuildLrc(file)));
}

TEST_F(LrcLoad, AFileShorterThanAHeaderIsCutShort) {
  const auto header = lrc_test::BuildLrc(FileSpec{});
  // 0 bytes and 151 bytes, one short of a header: both are cut short and must report
  // ERROR_HANDLE_EOF.
  for (std::size_t size : {std::size_t{0}, std::size_t{151}}) {
    SCOPED_TRACE(size);
    DWORD error = 0;
    EXPECT_FALSE(Load(std::vector<BYTE>(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(size)), &error));
    EXPECT_EQ(error, ERROR_HANDLE_EOF);
    EXPECT_EQ(state_->owned_buffer, nullptr);
  }
}

TEST_F(LrcLoad, AMissingFileKeepsTheOpenCallsError) {
  DWORD error = 0;
  // The file's absence is reported with the open call's own error, not with one of the loader's.
  EXPECT_FALSE(Load(platform::FromPath(folder_.path() / "Missing.lrc"), &error));
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(state_->owned_buffer, nullptr);
}

// A size past 32 bits would be read as its low part, which could match a
// header; such a file is refused instead (a sparse file costs no space).
TEST_F(LrcLoad, AFileLargerThan32BitsIsRefused) {
  const auto path = folder_.path() / "Caddow.lrc";
  lrc_test::WriteLrcFile(path, lrc_test::BuildLrc(FileSpec{}));
  std::error_code error;
  // The file is 2^32 + 152 bytes, so its low 32 bits are 152, exactly the size of a header-only
  // file.
  std::filesystem::resize_file(path, (std::uint64_t{1} << 32) + 152, error);
  if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
  EXPECT_FALSE(Load(platform::FromPath(path)));
  EXPECT_EQ(state_->owned_buffer, nullptr);
}

TEST_F(LrcLoad, TheCharacterSetIsTheLowByteOfItsField) {
  FileSpec file = lrc_test::GoodFile();
  // Only the low byte names the character set. The higher bytes here are ignored and the Russian
  // table loads, while Shift-JIS fails on its font whatever the higher bits hold.
  file.sections[1].char_set = 0x12345600u | RUSSIAN_CHARSET;
  EXPECT_TRUE(Load(lrc_test::BuildLrc(file)));
  file.sections[1].char_set = 0x00000100u | SHIFTJIS_CHARSET;
  EXPECT_FALSE(Load(lrc_test::BuildLrc(file)));
}

TEST_F(LrcLoad, WithoutADisplayTheFontCheckPasses) {
  FileSpec file = lrc_test::GoodFile();
  file.sections[1].char_set = SHIFTJIS_CHARSET;
  // With no display, the Shift-JIS table that the damage table refuses for lack of a font loads.
  WithoutDisplay();
  EXPECT_TRUE(Load(lrc_test::BuildLrc(file)));
}

// LoadFile is called twice on one state with no release in between; the version byte at offset 4
// shows the second file is the one held.
TEST_F(LrcLoad, ASecondLoadIntoOneStateLetsTheFirstGo) {
  ASSERT_TRUE(Load(lrc_test::BuildLrc(lrc_test::GoodFile())));
  FileSpec other = lrc_test::GoodFile();
  other.version = {2, 0, 0, 1};
  ASSERT_TRUE(CLrcReader::LoadFile(state_, Write(lrc_test::BuildLrc(other)).c_str()));
  EXPECT_EQ(state_->file_image[4], 2);
  // A null state is refused with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(CLrcReader::LoadFile(nullptr, u"x"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The two checks on their own, as the pointer forms are given them: a
// header whose body size was checked, and the string table inside it.
TEST_F(LrcLoad, TheChecksOnTheirOwn) {
  // 176 is the 152 header bytes plus the 24-byte first section, which is the offset of the string
  // table.
  const auto good = lrc_test::BuildLrc(lrc_test::GoodFile());
  EXPECT_TRUE(CheckLrcSections(good.data()));
  EXPECT_TRUE(ValidateLrcStrings(good.data() + 152 + 24));
  FileSpec file = lrc_test::GoodFile();
  // A record count one over is invisible to the section check but fails the string check.
  file.sections[1].record_count = 4;
  const auto bad = lrc_test::BuildLrc(file);
  EXPECT_TRUE(CheckLrcSections(bad.data()));
  EXPECT_FALSE(ValidateLrcStrings(bad.data() + 152 + 24));
  // Null pointers fail both checks.
  EXPECT_FALSE(CheckLrcSections(nullptr));
  EXPECT_FALSE(ValidateLrcStrings(nullptr));
}

}  // namespace
