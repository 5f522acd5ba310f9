// The stored password: round trip, wrong key, changed text, the form of the
// output, and the machine secret's file.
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

TEST(FennorStringCipher, RoundTrips) {
  platform::testing::TempMachineRoot root;
  static const std::u16string kTexts[] = {
      u"", u"p", u"password 123", u"\u3042\u6f22\u5b57", u"\U0001F600", std::u16string(1, u'\xD800'),
      std::u16string(300, u'x'),
  };
  for (const std::u16string& text : kTexts) {
    SCOPED_TRACE(text.size());
    const auto sealed = Encrypt(text, u"device key");
    ASSERT_EQ(sealed.status, FENNOR_SUCCESS);
    EXPECT_TRUE(sealed.terminated);
    const auto opened = Decrypt(sealed.text, u"device key");
    ASSERT_EQ(opened.status, FENNOR_SUCCESS);
    EXPECT_EQ(opened.text, text);
    EXPECT_TRUE(opened.terminated);
  }
}

TEST(FennorStringCipher, OutputIsPrefixedTextWithoutNulAndFreshEachTime) {
  platform::testing::TempMachineRoot root;
  const auto first = Encrypt(u"same", u"key");
  const auto second = Encrypt(u"same", u"key");
  ASSERT_EQ(first.status, FENNOR_SUCCESS);
  ASSERT_EQ(second.status, FENNOR_SUCCESS);
  EXPECT_NE(first.text, second.text);
  EXPECT_TRUE(first.text.starts_with(u"FN1:"));
  for (char16_t unit : first.text) {
    EXPECT_NE(unit, u'\0');
    EXPECT_LT(unit, 0x80);
  }
}

TEST(FennorStringCipher, WrongKeyFails) {
  platform::testing::TempMachineRoot root;
  const auto sealed = Encrypt(u"password", u"right");
  ASSERT_EQ(sealed.status, FENNOR_SUCCESS);
  static const std::u16string kWrongKeys[] = {u"wrong", u"righ", u"right ", u"Right", u""};
  for (const std::u16string& key : kWrongKeys) {
    const auto opened = Decrypt(sealed.text, key);
    EXPECT_EQ(opened.status, FENNOR_ERROR_INVALID_PASSWORD);
    EXPECT_TRUE(opened.out_was_null);
  }
}

TEST(FennorStringCipher, ChangedTextFails) {
  platform::testing::TempMachineRoot root;
  const auto sealed = Encrypt(u"password", u"key");
  ASSERT_EQ(sealed.status, FENNOR_SUCCESS);
  const std::u16string& text = sealed.text;
  // Every character position flipped to another Base64 letter, then cuts and
  // additions.
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::u16string changed = text;
    changed[at] = changed[at] == u'A' ? u'B' : u'A';
    SCOPED_TRACE(at);
    EXPECT_EQ(Decrypt(changed, u"key").status, FENNOR_ERROR_INVALID_PASSWORD);
  }
  static const std::u16string kMangled[] = {
      text.substr(0, text.size() - 4), text + u"AAAA", text.substr(4), u"", u"FN1:", u"FN2:" + text.substr(4),
      text + u"\u3042",
  };
  for (const std::u16string& changed : kMangled) {
    EXPECT_EQ(Decrypt(changed, u"key").status, FENNOR_ERROR_INVALID_PASSWORD);
  }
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
    EXPECT_EQ(Decrypt(u"FN1:AAAA", u"k").status, FENNOR_ERROR);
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
