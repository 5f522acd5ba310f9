/*
 * Tests of the saved send settings: the CArchive layout that StoreSettings writes, LoadSettings
 * refusing damaged bytes as a whole, and the encrypted file under LOCALAPPDATA that
 * WriteSettingsFile and ReadSettingsFile handle. The expected archive is built by hand with
 * PutText and PutInt, so KnownState and KnownArchive must change together. Stored runs
 * StoreSettings into a memory file and returns the bytes. That lets a loaded state be checked by
 * storing it again and comparing bytes. The file tests point LOCALAPPDATA at a temporary folder
 * for each test and clear it afterwards.
 */
#include "dorvisk/saved_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/mem_file.h"
#include "platform/base/unicode.h"
#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace dorvisk {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

// The archive written independently of the code: MFC's tagged wide string
// (short texts only) and little-endian ints.
void PutText(Bytes& out, std::u16string_view text) {
  // Three marker bytes, then the character count in one byte, then each character low byte first.
  // The BYTE cast truncates longer counts, so only short texts come out right.
  out.insert(out.end(), {0xFF, 0xFE, 0xFF, static_cast<BYTE>(text.size())});
  for (char16_t c : text) out.insert(out.end(), {static_cast<BYTE>(c & 0xFF), static_cast<BYTE>(c >> 8)});
}
void PutInt(Bytes& out, int value) {
  // Shifting the unsigned value writes negatives in two's complement, lowest byte first; -1 gives
  // FF FF FF FF.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(static_cast<unsigned>(value) >> (8 * i)));
}

// Fields are filled by position through Field(i), in the order of the list.
__TAG_AI__ Row(std::initializer_list<const char16_t*> fields) {
  __TAG_AI__ row;
  int i = 0;
  for (const char16_t* text : fields) row.Field(i++) = text;
  return row;
}

// A state of every kind of field: a typed fax row and a group row.
SavedSendSettings KnownState() {
  SavedSendSettings s;
  s.typed_fax_number = u"03-1234/P5";
  s.typed_mail_address = u"a@b.c";
  s.typed_name = u"山田";
  s.typed_company = u"Acme";
  s.book_choice = 1;
  s.name_or_company_choice = 1;
  s.search_text = u"ya";
  s.cover_page_attach = 1;
  s.cover_page_index = 2;
  s.subject = u"Subj";
  s.body = u"Body";
  s.file_format_index = 2;
  s.report_index = 1;
  // The row lists its fields in Field order, which is not the order the archive writes them; the
  // loop in KnownArchive shows the archive order.
  s.lists[kFaxList].push_back(Row({u"********", u"Co", u"CoR", u"Nm", u"NmR", u"0312", u"m@x"}));
  // Field 3 holds the name, 7 the group name, 8 the fax members and 11 the mail Bcc members, as
  // the load test checks.
  s.lists[kGroupList].push_back(Row({u"GID", u"", u"", u"Team", u"", u"", u"", u"Team", u"1,2", u"3", u"", u"4"}));
  return s;
}

Bytes KnownArchive() {
  Bytes b;
  PutText(b, u"03-1234/P5");
  PutText(b, u"a@b.c");
  PutText(b, u"山田");
  PutText(b, u"Acme");
  PutInt(b, 1);
  PutInt(b, 1);
  PutText(b, u"ya");
  PutInt(b, 1);
  PutInt(b, 2);
  PutText(b, u"Subj");
  PutText(b, u"Body");
  PutInt(b, 2);
  PutInt(b, 1);
  // FAX: ID, readings, e-mail, company, name, fax number, group fields.
  PutInt(b, 1);
  // Field order 0, 2, 4, 6, 1, 3, 5, followed by five empty group fields, twelve texts in all.
  for (auto t : {u"********", u"CoR", u"NmR", u"m@x", u"Co", u"Nm", u"0312", u"", u"", u"", u"", u""}) PutText(b, t);
  // Three empty lists lie between FAX and GROUP, five row counts in all.
  PutInt(b, 0);
  PutInt(b, 0);
  PutInt(b, 0);
  // GROUP: ID, readings, e-mail, fax, company, name, group fields.
  PutInt(b, 1);
  // The group's fields go 0, 2, 4, 6, 5, 1, 3 and then 7 to 11; fax comes before company and name
  // here, unlike the FAX row, so "Team" (Field 3) is seventh.
  for (auto t : {u"GID", u"", u"", u"", u"", u"", u"Team", u"Team", u"1,2", u"3", u"", u"4"}) PutText(b, t);
  return b;
}

// Leaving the inner scope destroys the CArchive, which flushes its buffer into the memory file;
// reading the length before that would miss bytes.
Bytes Stored(const SavedSendSettings& settings) {
  CMemFile file;
  {
    CArchive archive(&file, CArchive::store);
    StoreSettings(archive, settings);
  }
  Bytes bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(SavedSettings, TheArchiveIsLaidOutFieldByField) { EXPECT_EQ(Stored(KnownState()), KnownArchive()); }

TEST(SavedSettings, EmptyListsGiveTheThirteenFieldsAndFiveZeroCounts) {
  Bytes expected;
  for (int i = 0; i < 4; ++i) PutText(expected, u"");
  PutInt(expected, 0);
  PutInt(expected, 0);
  PutText(expected, u"");
  PutInt(expected, 0);
  PutInt(expected, 0);
  PutText(expected, u"");
  PutText(expected, u"");
  // The file format index is 1 in a default state, the only nonzero field; the report index after
  // it is 0.
  PutInt(expected, 1);
  PutInt(expected, 0);
  // The five list row counts, all zero.
  for (int i = 0; i < 5; ++i) PutInt(expected, 0);
  EXPECT_EQ(Stored(SavedSendSettings{}), expected);
}

TEST(SavedSettings, ALoadedStateKeepsEveryFieldAndCountsTypedRows) {
  // Storing the loaded state again gives the same bytes, so every field survived the round trip.
  auto loaded = LoadSettings(KnownArchive());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Stored(*loaded), KnownArchive());
  const __TAG_AI__& group = loaded->lists[kGroupList].at(0);
  EXPECT_TRUE(group.m_sName == u"Team");
  EXPECT_TRUE(group.m_sGroupName == u"Team");
  EXPECT_TRUE(group.m_sFaxMemberIds == u"1,2");
  EXPECT_TRUE(group.m_sMailBccMemberIds == u"4");
  // The FAX row adds one to the fax count and, despite its mail field, none to the mail count; the
  // group row adds to neither.
  ManualEntryCounters counters;
  CountTypedDestinations(*loaded, counters);
  EXPECT_EQ(counters.m_nFaxManual, 1);
  EXPECT_EQ(counters.m_nMailManual, 0);
}

// Every prefix of a good archive, a byte too many, and fields whose values
// no window has: each is refused as a whole.
TEST(SavedSettings, DamagedArchivesAreRefusedWhole) {
  const Bytes good = KnownArchive();
  // Every strict prefix, starting from zero bytes, must be refused.
  for (std::size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(LoadSettings(std::span(good.data(), length)));
  }
  Bytes longer = good;
  longer.push_back(0);
  EXPECT_FALSE(LoadSettings(longer));

  // The FAX row count sits behind the thirteen fields.
  const std::size_t fax_count = Stored([] {
                                  SavedSendSettings s = KnownState();
                                  for (auto& list : s.lists) list.clear();
                                  return s;
                                }())
                                    .size() -
                                20;
  struct Case {
    const char* what;
    std::size_t offset;
    std::vector<BYTE> bytes;
  };
  // 00 00 00 10 read little-endian is 0x10000000 rows, far more than the bytes left. At offset 3,
  // the first text's length byte and the two bytes after it become FF, asking for a length past
  // the end.
  const Case cases[] = {
      {"a negative row count", fax_count, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"a row count past the bytes left", fax_count, {0x00, 0x00, 0x00, 0x10}},
      {"a text longer than the file", 3, {0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    // Each case patches a fresh copy of the good archive, so only one field is damaged at a time.
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<long>(c.offset));
    EXPECT_FALSE(LoadSettings(bad));
  }
  struct Choice {
    int SavedSendSettings::*field;
    int value;
  };
  // Each value lies just past the largest one KnownState stores for that field, or below zero for
  // the name-or-company choice; each is stored as a well-formed archive, so only the value is at
  // fault.
  const Choice choices[] = {{&SavedSendSettings::book_choice, 2},
                            {&SavedSendSettings::name_or_company_choice, -1},
                            {&SavedSendSettings::cover_page_attach, 2},
                            {&SavedSendSettings::file_format_index, 3},
                            {&SavedSendSettings::report_index, 2}};
  for (const Choice& c : choices) {
    SavedSendSettings s = KnownState();
    // The pointer to member picks which int field of the copy to change.
    s.*c.field = c.value;
    EXPECT_FALSE(LoadSettings(Stored(s))) << c.value;
  }
}

class SavedSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("LOCALAPPDATA", (folder_.path() / "local").c_str(), 1);
    fs::create_directories(folder_.path() / "local");
  }
  void TearDown() override { ::unsetenv("LOCALAPPDATA"); }

  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder folder_;
};

TEST_F(SavedSettingsFileTest, ThePathNamesPrinterAndUserUnderLocalApplicationData) {
  // Only the part of the printer name after the last backslash names a folder, here "Fax Queue".
  const std::u16string path = SettingsFilePath(u"\\\\server\\Fax Queue");
  const fs::path file = platform::ToPath(path);
  EXPECT_EQ(file.filename(), "DWENK.DAT") << "an unknown printer has no GUID";
  const fs::path user_folder = file.parent_path();
  // Under LOCALAPPDATA come a fixed folder, the printer's name, a program folder and a per-user
  // folder, which holds the file.
  EXPECT_EQ(user_folder.parent_path(), folder_.path() / "local" / "Norvane" / "Fax Queue" / "Dorvisk");
  ASSERT_TRUE(fs::is_directory(user_folder));
  // The per-user folder is made with access for its owner alone.
  EXPECT_EQ(fs::status(user_folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_NE(SettingsFilePath(u"Other"), path);
  // A separator or a dot name in the printer's name stays one folder.
  EXPECT_EQ(platform::ToPath(SettingsFilePath(u"..")).parent_path().parent_path().parent_path(),
            folder_.path() / "local" / "Norvane" / "__");
  // The slash in a/b becomes an underscore, as each dot of ".." does, so the name cannot leave its
  // parent folder.
  EXPECT_EQ(platform::ToPath(SettingsFilePath(u"a/b")).parent_path().parent_path().parent_path(),
            folder_.path() / "local" / "Norvane" / "a_b");
}

// openssl, given the key as the enhanced provider derives it (SHA-1 of the
// pass phrase's first N UTF-16LE bytes, cut to 16), reads back the archive.
TEST_F(SavedSettingsFileTest, OpensslDecryptsTheFileToTheArchive) {
  // Writes KnownState, then decrypts the file with the openssl tool using a key derived outside
  // the code under test, and checks that the plain bytes equal KnownArchive.
  const std::u16string path = SettingsFilePath(u"Fax");
  ASSERT_TRUE(WriteSettingsFile(path, KnownState(), kDefaultSettingsPassPhrase));
  const fs::path file = platform::ToPath(path);
  // The file is readable and writable by its owner only, and no ".new" file is left beside it
  // after a completed save.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(file.string() + ".new"));

  const std::u16string phrase = kDefaultSettingsPassPhrase;
  std::string hashed;
  // Each character is split low byte first, then the string is cut to phrase.size() bytes; a
  // four-character phrase gives eight bytes, of which the first four are hashed.
  for (char16_t c : phrase) hashed += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  hashed.resize(phrase.size());
  const fs::path phrase_file = folder_.path() / "phrase";
  std::ofstream(phrase_file, std::ios::binary) << hashed;
  auto digest = platform::testing::RunProgram({"openssl", "dgst", "-sha1", "-binary", phrase_file.string()});
  ASSERT_EQ(digest.exit_code, 0) << digest.errors;
  ASSERT_EQ(digest.output.size(), 20u);
  std::string key;
  // The first 16 of SHA-1's 20 bytes become the 32 hex digits that -K takes.
  for (int i = 0; i < 16; ++i) {
    static const char kHex[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(digest.output[static_cast<std::size_t>(i)]);
    key += {kHex[byte >> 4], kHex[byte & 15]};
  }
  const fs::path plain = folder_.path() / "plain";
  // RC4 lives in OpenSSL's legacy provider, and the default provider is loaded beside it. -nosalt
  // fits a file that holds nothing but the cipher text.
  auto decrypted =
      platform::testing::RunProgram({"openssl", "enc", "-d", "-rc4", "-K", key, "-nosalt", "-provider", "legacy",
                                     "-provider", "default", "-in", file.string(), "-out", plain.string()});
  ASSERT_EQ(decrypted.exit_code, 0) << decrypted.errors;
  EXPECT_EQ(ReadBytes(plain), KnownArchive());
  // The file on disk differs from the plain archive.
  EXPECT_NE(ReadBytes(file), KnownArchive());

  auto back = ReadSettingsFile(path, kDefaultSettingsPassPhrase);
  ASSERT_TRUE(back);
  EXPECT_EQ(Stored(*back), KnownArchive());
}

TEST_F(SavedSettingsFileTest, UnreadableFilesAreIgnored) {
  const std::u16string path = SettingsFilePath(u"Fax");
  EXPECT_FALSE(ReadSettingsFile(path, kDefaultSettingsPassPhrase)) << "no file yet";
  ASSERT_TRUE(WriteSettingsFile(path, KnownState(), kDefaultSettingsPassPhrase));
  // A wrong phrase makes ReadSettingsFile return no state.
  EXPECT_FALSE(ReadSettingsFile(path, u"another phrase")) << "another key";

  const fs::path file = platform::ToPath(path);
  const Bytes whole = ReadBytes(file);
  // Cutting the file to half its length must also be refused.
  fs::resize_file(file, whole.size() / 2);
  EXPECT_FALSE(ReadSettingsFile(path, kDefaultSettingsPassPhrase)) << "cut short";

  // A link planted in the file's place is not followed.
  fs::remove(file);
  const fs::path elsewhere = folder_.path() / "elsewhere";
  std::ofstream(elsewhere, std::ios::binary)
      .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(whole.size()));
  // The link points at a copy of a good file, so only the link itself can make the read fail.
  fs::create_symlink(elsewhere, file);
  EXPECT_FALSE(ReadSettingsFile(path, kDefaultSettingsPassPhrase));
}

TEST_F(SavedSettingsFileTest, SavingReplacesTheOldFileWhole) {
  const std::u16string path = SettingsFilePath(u"Fax");
  SavedSendSettings first = KnownState();
  ASSERT_TRUE(WriteSettingsFile(path, first, kDefaultSettingsPassPhrase));
  // A leftover of a save that broke off does not stop the next one.
  std::ofstream(platform::ToPath(path + u".new")) << "half";
  SavedSendSettings second;
  second.subject = u"second";
  ASSERT_TRUE(WriteSettingsFile(path, second, kDefaultSettingsPassPhrase));
  auto back = ReadSettingsFile(path, kDefaultSettingsPassPhrase);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->subject == u"second");
  // Empty lists after loading show the second save replaced the first file instead of adding to
  // it.
  EXPECT_TRUE(back->lists[kFaxList].empty());
}

}  // namespace
}  // namespace dorvisk
