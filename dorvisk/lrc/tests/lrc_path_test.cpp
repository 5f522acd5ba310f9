// The parts of a path and the path of a module's language file.
#include <gtest/gtest.h>

#include <filesystem>

#include "loaded_module_copy.h"
#include "lrc/lrc_reader.h"
#include "platform/base/unicode.h"
#include "temp_folder.h"

namespace {

struct SplitCase {
  const char16_t* path;
  const char16_t* folder;
  const char16_t* name;
  const char16_t* extension;
};

constexpr SplitCase kSplits[] = {
    {u"/opt/drivers/Caddow.lrc", u"/opt/drivers/", u"Caddow", u".lrc"},
    {u"Caddow.lrc", u"", u"Caddow", u".lrc"},
    {u"Caddow", u"", u"Caddow", u""},
    {u"/opt/b.tar.gz", u"/opt/", u"b.tar", u".gz"},
    {u"/opt/a.d/b", u"/opt/a.d/", u"b", u""},
    {u"/opt/.lrc", u"/opt/", u"", u".lrc"},
    {u"/opt/drivers/", u"/opt/drivers/", u"", u""},
    {u"/Pellamy.so", u"/", u"Pellamy", u".so"},
    // A backslash is a character of a native file name, not a separator.
    {u"dir\\name.x", u"", u"dir\\name", u".x"},
    {u"", u"", u"", u""},
};

TEST(LrcPath, SplitPathPartsCutsFolderNameAndExtension) {
  for (const SplitCase& c : kSplits) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.path));
    std::u16string folder = u"x";
    std::u16string name = u"x";
    std::u16string extension = u"x";
    SplitPathParts(c.path, &folder, &name, &extension);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(extension, c.extension);
    // Any part may be left out.
    std::u16string alone;
    SplitPathParts(c.path, nullptr, &alone, nullptr);
    EXPECT_EQ(alone, c.name);
  }
}

struct LrcPathCase {
  const char16_t* file_name;
  const char* expected;  // inside the module's folder
};

constexpr LrcPathCase kLrcPaths[] = {
    {u"Caddow.lrc", "Caddow.lrc"},
    // An empty name: the module's own, with ".lrc".
    {u"", "LrcTestModule.lrc"},
    {u"Other", "Other.lrc"},
    {u".txt", "LrcTestModule.txt"},
    // Only the name part of the file name counts.
    {u"/elsewhere/Name.ini", "Name.ini"},
};

TEST(LrcPath, MakeLrcPathLiesInTheModulesFolder) {
  platform::testing::TempFolder folder;
  lrc_test::LoadedModuleCopy copy(folder.path() / "drivers");
  ASSERT_NE(copy.module(), nullptr);
  for (const LrcPathCase& c : kLrcPaths) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.file_name));
    EXPECT_EQ(MakeLrcPath(copy.module(), c.file_name), platform::FromPath(folder.path() / "drivers" / c.expected));
  }
  // The program's own module.
  const auto program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(MakeLrcPath(nullptr, u""), platform::FromPath(program.parent_path() / "lrc_reader_tests.lrc"));
}

TEST(LrcPath, WithoutTheModulesPathThereIsNone) {
  EXPECT_EQ(MakeLrcPath(reinterpret_cast<HMODULE>(0x1234), u"Caddow.lrc"), u"");

  // A module whose path is longer than 260 characters.
  platform::testing::TempFolder folder;
  std::filesystem::path deep = folder.path();
  while (deep.native().size() < 300) deep /= std::string(40, 'd');
  lrc_test::LoadedModuleCopy copy(deep);
  ASSERT_NE(copy.module(), nullptr);
  EXPECT_EQ(MakeLrcPath(copy.module(), u"Caddow.lrc"), u"");
}

}  // namespace
