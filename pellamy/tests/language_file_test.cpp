// The library's texts: a Pellamy.lrc beside the library gives the message
// boxes their texts; without it they come from the library's string table.
#include <gtest/gtest.h>

#include "lrc_file_builder.h"
#include "pellamy_fixture.h"
#include "platform/base/last_error.h"
#include "platform/user/message_box.h"

namespace pellamy::testing {
namespace {

using LanguageFileTest = PellamyTest;

// The box of a login without a printer: texts 10011 and 10016.
std::u16string BoxOfALoginWithoutAPrinter(HMODULE module) {
  platform::user::ScriptedMessageBoxes boxes;
  platform::user::ScopedMessageBoxProvider provider(boxes);
  boxes.Answer(IDOK);
  auto open = reinterpret_cast<PFN_OpenAuthenticationDialogW>(GetProcAddress(module, "OpenAuthenticationDialogW"));
  USERINFOW user{};
  EXPECT_FALSE(open(nullptr, nullptr, 0, FALSE, TRUE, TRUE, &user));
  const auto shown = boxes.shown();
  EXPECT_EQ(shown.size(), 1u);
  return shown.empty() ? std::u16string() : shown.front().text;
}

TEST_F(LanguageFileTest, TheFileBesideTheLibraryGivesTheBoxItsTexts) {
  lrc_test::FileSpec file;
  file.sections.push_back(lrc_test::StringTable({
      {.id = 10016, .text = u"Error number: %d"},
      {.id = 10011, .text = u"The work cannot go on."},
  }));
  std::filesystem::create_directories(DriverFolder());
  lrc_test::WriteLrcFile(DriverFolder() / "Pellamy.lrc", lrc_test::BuildLrc(file));
  LoadPellamy();
  EXPECT_EQ(BoxOfALoginWithoutAPrinter(module_), u"The work cannot go on.\nError number: 536870915");
}

TEST_F(LanguageFileTest, TextsTheFileLacksComeFromTheStringTable) {
  // A file of another module's name is not the library's.
  lrc_test::FileSpec file;
  file.sections.push_back(lrc_test::StringTable({{.id = 10016, .text = u"Error number: %d"}}));
  std::filesystem::create_directories(DriverFolder());
  lrc_test::WriteLrcFile(DriverFolder() / "Caddow.lrc", lrc_test::BuildLrc(lrc_test::GoodFile()));
  lrc_test::WriteLrcFile(DriverFolder() / "Pellamy.lrc", lrc_test::BuildLrc(file));
  LoadPellamy();
  EXPECT_EQ(BoxOfALoginWithoutAPrinter(module_),
            u"\u7D9A\u884C\u4E0D\u80FD\u306A\u30A8\u30E9\u30FC\u304C\u767A\u751F\u3057\u307E\u3057\u305F\u3002\n"
            u"Error number: 536870915");
  UnloadPellamy();

  // Without the file, every text is the string table's.
  std::filesystem::remove(DriverFolder() / "Pellamy.lrc");
  LoadPellamy();
  EXPECT_EQ(BoxOfALoginWithoutAPrinter(module_),
            u"\u7D9A\u884C\u4E0D\u80FD\u306A\u30A8\u30E9\u30FC\u304C\u767A\u751F\u3057\u307E\u3057\u305F\u3002\n"
            u"\u30A8\u30E9\u30FC\u756A\u53F7 : 536870915");
}

}  // namespace
}  // namespace pellamy::testing
