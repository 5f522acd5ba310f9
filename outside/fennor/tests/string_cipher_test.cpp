// The stored password: round trip and length of the output, what cannot be
// sealed, wrong key, changed text, and the machine secret's file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "codec_call.h"
#include "temp_machine_root.h"

namespace fennor::testing {
namespace {

namespace fs = std::filesystem;

CodecResult<char16_t> Encrypt(std::u16string_view text, std::u16string_view key) {
  return RunKeyedCodec<char16_t>(QelPasswordEncryptWithStringW, text, key);
}
CodecResult<char16_t> Decrypt(std::u16string_view text, std::u16string_view key) {
  return RunKeyedCodec<char16_t>(QelPasswordDecryptWithStringW, text, key);
}

std::u16string Repeat(std::u16string_view piece, std::size_t times) {
  std::u16string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

bool AllUnitsInRange(std::u16string_view text) {
  for (char16_t unit : text) {
    if (unit < 0x4000 || unit > 0xBFFF) return false;
  }
  return true;
}

// The unit counts are worked out by hand from 8 (29 + UTF-8 bytes) / 15,
// rounded up.
struct RoundTripCase {
  const char* name;
  std::u16string text;
  std::size_t units;
};

TEST(FennorStringCipher, RoundTripsToTheExpectedLength) {
  platform::testing::TempMachineRoot root;
  const RoundTripCase kCases[] = {
      {"empty", u"", 16},
      {"one ASCII character", u"p", 16},
      {"32 ASCII characters", u"Passw0rd!Passw0rd!Passw0rd!Pass#", 33},
      {"Japanese, 9 bytes", u"\u3042\u6f22\u5b57", 21},
      {"a surrogate pair, 4 bytes", u"\U0001F600", 18},
      {"36 bytes, the most for the field", Repeat(u"x", 36), 35},
      {"227 bytes of ASCII", Repeat(u"x", 227), 137},
      {"227 bytes, Japanese and ASCII", Repeat(u"\u3042", 75) + u"ab", 137},
  };
  for (const RoundTripCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto sealed = Encrypt(c.text, u"device key");
    ASSERT_EQ(sealed.status, FENNOR_SUCCESS);
    EXPECT_TRUE(sealed.terminated);
    EXPECT_EQ(sealed.text.size(), c.units);
    EXPECT_TRUE(AllUnitsInRange(sealed.text));
    const auto opened = Decrypt(sealed.text, u"device key");
    ASSERT_EQ(opened.status, FENNOR_SUCCESS);
    EXPECT_EQ(opened.text, c.text);
    EXPECT_TRUE(opened.terminated);
  }
}

// The driver's records keep the password in 36 units, terminator included.
TEST(FennorStringCipher, AsciiPasswordsUpTo32CharactersFitTheRecordField) {
  platform::testing::TempMachineRoot root;
  constexpr std::size_t kFieldUnits = 36;
  constexpr std::u16string_view kPrintable =
      u" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
  for (std::size_t length = 0; length <= 32; ++length) {
    SCOPED_TRACE(length);
    const std::u16string password(kPrintable.substr(length, length));
    const auto sealed = Encrypt(password, u"key");
    ASSERT_EQ(sealed.status, FENNOR_SUCCESS);
    EXPECT_LE(sealed.text.size() + 1, kFieldUnits);
  }
}

TEST(FennorStringCipher, RefusesTextsItCannotSeal) {
  platform::testing::TempMachineRoot root;
  const struct {
    const char* name;
    std::u16string text;
  } kCases[] = {
      {"228 bytes of ASCII", Repeat(u"x", 228)},
      {"228 bytes of Japanese", Repeat(u"\u3042", 76)},
      {"228 bytes, a 4-byte character last", Repeat(u"x", 224) + u"\U0001F600"},
      {"a lone high surrogate", std::u16string(1, u'\xD800')},
      {"a lone low surrogate", u"ab" + std::u16string(1, u'\xDC00')},
      {"a pair in the wrong order", std::u16string{u'\xDE00', u'\xD83D'}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto sealed = Encrypt(c.text, u"key");
    EXPECT_EQ(sealed.status, FENNOR_ERROR);
    EXPECT_TRUE(sealed.out_was_null);
  }
}

TEST(FennorStringCipher, EachEncryptionIsFresh) {
  platform::testing::TempMachineRoot root;
  const auto first = Encrypt(u"same", u"key");
  const auto second = Encrypt(u"same", u"key");
  ASSERT_EQ(first.status, FENNOR_SUCCESS);
  ASSERT_EQ(second.status, FENNOR_SUCCESS);
  EXPECT_EQ(first.text.size(), second.text.size());
  EXPECT_NE(first.text, second.text);
  EXPECT_EQ(Decrypt(first.text, u"key").text, u"same");
  EXPECT_EQ(Decrypt(second.text, u"key").text, u"same");
}

TEST(FennorStringCipher, WrongKeyFails) {
  platform::testing::TempMachineRoot root;
  const auto sealed = Encrypt(u"password", u"right");
  ASSERT_EQ(sealed.status, FENNOR_SUCCESS);
  static const std::u16string kWrongKeys[] = {u"wrong", u"righ", u"right ", u"Right", u""};
  for (const std::u16string& key : kWrongKeys) {
    SCOPED_TRACE(std::string(key.begin(), key.end()));
    const auto opened = Decrypt(sealed.text, key);
    EXPECT_EQ(opened.status, FENNOR_ERROR_INVALID_PASSWORD);
    EXPECT_TRUE(opened.out_was_null);
  }
}

// "password" seals to 37 bytes, 296 bits in 20 units: the last unit ends in
// four filling bits.
TEST(FennorStringCipher, ChangedTextFails) {
  platform::testing::TempMachineRoot root;
  const auto sealed = Encrypt(u"password", u"key");
  ASSERT_EQ(sealed.status, FENNOR_SUCCESS);
  const std::u16string& text = sealed.text;
  ASSERT_EQ(text.size(), 20u);

  // Every unit changed in range (lowest bit, highest bit of the group) and out
  // of range (just below, just above, ASCII, a surrogate, NUL).
  using Change = char16_t (*)(char16_t);
  static constexpr struct {
    const char* name;
    Change change;
  } kUnitChanges[] = {
      {"lowest bit flipped", [](char16_t u) -> char16_t { return u ^ 0x0001; }},
      {"highest bit flipped", [](char16_t u) -> char16_t { return 0x4000 + ((u - 0x4000) ^ 0x4000); }},
      {"below the range", [](char16_t) -> char16_t { return 0x3FFF; }},
      {"above the range", [](char16_t) -> char16_t { return 0xC000; }},
      {"ASCII", [](char16_t) -> char16_t { return u'A'; }},
      {"a surrogate", [](char16_t) -> char16_t { return 0xD800; }},
      {"NUL", [](char16_t) -> char16_t { return 0; }},
  };
  for (const auto& change : kUnitChanges) {
    for (std::size_t at = 0; at < text.size(); ++at) {
      SCOPED_TRACE(::testing::Message() << change.name << " at " << at);
      std::u16string changed = text;
      changed[at] = change.change(changed[at]);
      ASSERT_NE(changed, text);
      const auto opened = Decrypt(changed, u"key");
      EXPECT_EQ(opened.status, FENNOR_ERROR_INVALID_PASSWORD);
      EXPECT_TRUE(opened.out_was_null);
    }
  }

  // Whole-text changes: the framing must hold before and after the seal.
  const char16_t last = text.back();
  const struct {
    const char* name;
    std::u16string text;
  } kTextChanges[] = {
      {"last unit removed", text.substr(0, text.size() - 1)},
      {"first unit removed", text.substr(1)},
      {"a middle unit removed", text.substr(0, 9) + text.substr(10)},
      {"a unit added at the end", text + u"\x4000"},
      {"a unit added in front", u"\x4000" + text},
      {"a middle unit doubled", text.substr(0, 10) + text.substr(9)},
      {"lowest filling bit set", text.substr(0, text.size() - 1) + static_cast<char16_t>(last | 0x0001)},
      {"highest filling bit set", text.substr(0, text.size() - 1) + static_cast<char16_t>(last | 0x0008)},
      // One less in the length byte leaves the unit count as it is; the bytes
      // then end a byte early, for the filling bits or the seal to refuse.
      {"length byte one less", static_cast<char16_t>(text.front() - 0x80) + text.substr(1)},
      {"the text twice", text + text},
      {"empty", u""},
      {"length byte zero", std::u16string(16, u'\x4000')},
      // Well framed, but too short to hold a nonce and a tag.
      {"a frame of the length byte 0 alone", u"\x4000"},
      {"a frame of 12 bytes", u"\x4580" + std::u16string(6, u'\x4000')},
  };
  for (const auto& c : kTextChanges) {
    SCOPED_TRACE(c.name);
    const auto opened = Decrypt(c.text, u"key");
    EXPECT_EQ(opened.status, FENNOR_ERROR_INVALID_PASSWORD);
    EXPECT_TRUE(opened.out_was_null);
  }
  EXPECT_EQ(Decrypt(text, u"key").text, u"password");
}

TEST(FennorStringCipher, AnotherMachineSecretCannotOpen) {
  std::u16string sealed;
  {
    platform::testing::TempMachineRoot first;
    const auto result = Encrypt(u"password", u"key");
    ASSERT_EQ(result.status, FENNOR_SUCCESS);
    sealed = result.text;
  }
  platform::testing::TempMachineRoot second;
  EXPECT_EQ(Decrypt(sealed, u"key").status, FENNOR_ERROR_INVALID_PASSWORD);
}

TEST(FennorStringCipher, SecretIsAPrivateFileInAPrivateFolder) {
  platform::testing::TempMachineRoot root;
  ASSERT_EQ(Encrypt(u"x", u"k").status, FENNOR_SUCCESS);
  struct stat folder {};
  struct stat file {};
  ASSERT_EQ(lstat((root.path() / "fennor").c_str(), &folder), 0);
  ASSERT_EQ(lstat((root.path() / "fennor" / "secret").c_str(), &file), 0);
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_TRUE(S_ISREG(file.st_mode));
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(file.st_size, 32);
  // Only the secret is left in the folder, no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(root.path() / "fennor"), fs::directory_iterator()), 1);
}

// A secret file this codec would not have written is refused, never used or replaced.
TEST(FennorStringCipher, RefusesASecretThatIsALinkOrOfTheWrongSize) {
  enum class Plant { kLinkToFile, kDanglingLink, kShortFile, kLongFile, kOpenToOthers, kFolder };
  static constexpr Plant kPlants[] = {Plant::kLinkToFile, Plant::kDanglingLink, Plant::kShortFile,
                                      Plant::kLongFile,   Plant::kOpenToOthers, Plant::kFolder};
  for (Plant plant : kPlants) {
    SCOPED_TRACE(static_cast<int>(plant));
    platform::testing::TempMachineRoot root;
    const fs::path folder = root.path() / "fennor";
    const fs::path secret = folder / "secret";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path elsewhere = root.path() / "elsewhere";
    std::ofstream(elsewhere) << std::string(32, 'k');
    fs::permissions(elsewhere, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    switch (plant) {
      case Plant::kLinkToFile:
        fs::create_symlink(elsewhere, secret);
        break;
      case Plant::kDanglingLink:
        fs::create_symlink(root.path() / "nothing", secret);
        break;
      case Plant::kShortFile:
      case Plant::kLongFile:
      case Plant::kOpenToOthers:
        std::ofstream(secret) << std::string(plant == Plant::kShortFile ? 31 : plant == Plant::kLongFile ? 33 : 32, 's');
        fs::permissions(secret,
                        plant == Plant::kOpenToOthers ? fs::perms::owner_read | fs::perms::owner_write |
                                                            fs::perms::others_read
                                                      : fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        break;
      case Plant::kFolder:
        fs::create_directory(secret);
        break;
    }
    EXPECT_EQ(Encrypt(u"x", u"k").status, FENNOR_ERROR);
    EXPECT_EQ(Decrypt(std::u16string(16, u'\x4000'), u"k").status, FENNOR_ERROR);
    EXPECT_FALSE(fs::exists(root.path() / "nothing"));
  }
}

TEST(FennorStringCipher, RefusesAFolderThatIsALink) {
  platform::testing::TempMachineRoot root;
  const fs::path target = root.path() / "target";
  fs::create_directory(target);
  fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(target, root.path() / "fennor");
  EXPECT_EQ(Encrypt(u"x", u"k").status, FENNOR_ERROR);
  EXPECT_FALSE(fs::exists(target / "secret"));
}

TEST(FennorStringCipher, BadArgumentsFail) {
  platform::testing::TempMachineRoot root;
  WCHAR* out = nullptr;
  int out_length = 0;
  static constexpr KeyedCodec<char16_t> kCiphers[] = {QelPasswordEncryptWithStringW, QelPasswordDecryptWithStringW};
  for (KeyedCodec<char16_t> cipher : kCiphers) {
    EXPECT_EQ(cipher(nullptr, 0, u"k", 1, &out, &out_length), FENNOR_ERROR);
    EXPECT_EQ(cipher(u"t", 1, nullptr, 0, &out, &out_length), FENNOR_ERROR);
    EXPECT_EQ(cipher(u"t", -1, u"k", 1, &out, &out_length), FENNOR_ERROR);
    EXPECT_EQ(cipher(u"t", 1, u"k", -1, &out, &out_length), FENNOR_ERROR);
    EXPECT_EQ(cipher(u"t", 1, u"k", 1, nullptr, &out_length), FENNOR_ERROR);
    EXPECT_EQ(cipher(u"t", 1, u"k", 1, &out, nullptr), FENNOR_ERROR);
    EXPECT_EQ(out, nullptr);
  }
  // A key that is not well-formed UTF-16 has no UTF-8 form to derive from.
  const char16_t lone[] = {u'\xDC00'};
  EXPECT_EQ(Encrypt(u"t", std::u16string_view(lone, 1)).status, FENNOR_ERROR);
}

}  // namespace
}  // namespace fennor::testing
