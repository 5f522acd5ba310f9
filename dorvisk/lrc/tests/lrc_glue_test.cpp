// The glue of the send-dialog program and the authentication library: the
// current language file with LrcLookupString, and the dialog reader with
// GetLrcString, each falling back to the program's own string table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "loaded_module_copy.h"
#include "lrc/lrc_glue.h"
#include "lrc_file_builder.h"
#include "lrc_test_fonts.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

using lrc_test::FileSpec;

// The good file, with a text too long for the dialogs' buffer (id 40).
FileSpec DialogFile() {
  FileSpec file = lrc_test::GoodFile();
  file.sections[1].records.push_back({.id = 40, .text = std::u16string(1500, u'A')});
  return file;
}

std::u16string VersionOfCurrent() {
  WCHAR* text = LrcVersionText(CurrentLrcFile());
  std::u16string version = text ? text : u"(null)";
  LocalFree(text);
  return version;
}

class LrcCurrentFile : public lrc_test::WithTestFonts {
 protected:
  void TearDown() override {
    ReleaseLrcReader(&CurrentLrcFile());
    WithTestFonts::TearDown();
  }
  std::filesystem::path folder() const { return folder_.path() / "drivers"; }

  platform::testing::TempFolder folder_;
  lrc_test::LoadedModuleCopy module_{folder_.path() / "drivers"};
};

TEST_F(LrcCurrentFile, TextsComeFromTheFileAndTheRestFromTheStringTable) {
  lrc_test::WriteLrcFile(folder() / "Caddow.lrc", lrc_test::BuildLrc(DialogFile()));
  ASSERT_NE(module_.module(), nullptr);
  ASSERT_TRUE(OpenLrcForModule(module_.module()));
  ASSERT_NE(CurrentLrcFile(), nullptr);

  CString text;
  EXPECT_TRUE(LrcLookupString(text, 20));
  EXPECT_EQ(text, u"&File");
  EXPECT_EQ(VersionOfCurrent(), u"1.0.3.12");

  EXPECT_TRUE(LrcLookupString(text, 11005));
  EXPECT_EQ(text, u"Default from the table");
  EXPECT_EQ(VersionOfCurrent(), u"1.0.3.12 !");

  // In neither: FALSE, and the text as the string-table load left it.
  text = u"kept";
  EXPECT_FALSE(LrcLookupString(text, 99));
  EXPECT_EQ(text, u"kept");

  ReleaseLrcReader(&CurrentLrcFile());
  EXPECT_EQ(CurrentLrcFile(), nullptr);
  SetLastError(0);
  EXPECT_TRUE(LrcLookupString(text, 20));
  EXPECT_EQ(text, u"File from the table");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(LrcCurrentFile, AFileThatDoesNotLoadLeavesNoCurrentFile) {
  ASSERT_NE(module_.module(), nullptr);
  EXPECT_FALSE(OpenLrcForModule(module_.module()));  // no file yet
  EXPECT_EQ(CurrentLrcFile(), nullptr);

  lrc_test::WriteLrcFile(folder() / "Caddow.lrc", lrc_test::BuildLrc(DialogFile()));
  ASSERT_TRUE(OpenLrcForModule(module_.module()));
  // The next open lets the current file go first, whatever it finds.
  FileSpec damaged = DialogFile();
  damaged.sections[1].format = 2;
  lrc_test::WriteLrcFile(folder() / "Caddow.lrc", lrc_test::BuildLrc(damaged));
  EXPECT_FALSE(OpenLrcForModule(module_.module()));
  EXPECT_EQ(CurrentLrcFile(), nullptr);

  CString text;
  EXPECT_TRUE(LrcLookupString(text, 20));
  EXPECT_EQ(text, u"File from the table");
}

// The authentication library's rule: an empty name reads the file named like
// the module.
TEST_F(LrcCurrentFile, AnEmptyNameReadsTheFileNamedLikeTheModule) {
  FileSpec own = lrc_test::GoodFile();
  own.sections[1].records[0] = {.id = 20, .text = u"Module"};
  lrc_test::WriteLrcFile(folder() / "LrcTestModule.lrc", lrc_test::BuildLrc(own));
  lrc_test::WriteLrcFile(folder() / "Caddow.lrc", lrc_test::BuildLrc(DialogFile()));
  ASSERT_TRUE(OpenLrcForModule(module_.module(), u""));
  CString text;
  EXPECT_TRUE(LrcLookupString(text, 20));
  EXPECT_EQ(text, u"Module");
}

// The dialog reader looks beside the program's own file, so the tests run a
// copy of the probe program from a folder of their own.
class LrcDialogReader : public ::testing::Test {
 protected:
  void SetUp() override {
    probe_ = folder_.path() / "lrc_dialog_probe";
    std::filesystem::copy_file(LRC_DIALOG_PROBE, probe_);
    // The copy finds the build's platform libraries where the original does.
    ::setenv("LD_LIBRARY_PATH", std::filesystem::path(LRC_DIALOG_PROBE).parent_path().c_str(), 1);
  }

  std::string Run(const std::vector<std::string>& ids) {
    std::vector<std::string> argv = {probe_.string()};
    argv.insert(argv.end(), ids.begin(), ids.end());
    const auto result = platform::testing::RunProgram(argv);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    return result.output;
  }

  platform::testing::TempFolder folder_;
  std::filesystem::path probe_;
};

TEST_F(LrcDialogReader, TextsComeFromTheFileCutTo999AndTheRestFromTheStringTable) {
  lrc_test::WriteLrcFile(folder_.path() / "Caddow.lrc", lrc_test::BuildLrc(DialogFile()));
  const std::string expected = "reader\n"
                               "20 5 &File\n"
                               "30 12 Print(&X)...\n"
                               "40 999 " + std::string(999, 'A') + "\n"
                               "50 20 fifty from the table\n"
                               "99 0 \n"
                               "10 6 Cancel\n";
  EXPECT_EQ(Run({"20", "30", "40", "50", "99", "10"}), expected);
}

TEST_F(LrcDialogReader, WithoutAUsableFileEveryTextComesFromTheStringTable) {
  FileSpec damaged = DialogFile();
  damaged.body_size = lrc_test::BodySizeOf(damaged) + 1;
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "a damaged file" : "no file");
    if (present) lrc_test::WriteLrcFile(folder_.path() / "Caddow.lrc", lrc_test::BuildLrc(damaged));
    EXPECT_EQ(Run({"20", "99", "11005"}),
              "no reader\n20 19 File from the table\n99 0 \n11005 22 Default from the table\n");
  }
}

}  // namespace
