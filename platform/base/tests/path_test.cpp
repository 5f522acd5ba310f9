#include "platform/base/path.h"

#include <gtest/gtest.h>

#include "platform/base/unicode.h"

namespace platform {
namespace {

struct SplitCase {
  std::u16string_view path;
  PathKind kind;
  std::u16string_view folder;
  std::u16string_view file_name;
};

TEST(Path, SplitsAtTheLastSeparatorOfItsKind) {
  constexpr SplitCase kCases[] = {
      {u"/a/b/c.txt", PathKind::kNative, u"/a/b", u"c.txt"},
      {u"/c.txt", PathKind::kNative, u"/", u"c.txt"},
      {u"c.txt", PathKind::kNative, u"", u"c.txt"},
      {u"a/b/", PathKind::kNative, u"a/b", u""},
      {u"", PathKind::kNative, u"", u""},
      // A backslash is part of a POSIX file name...
      {u"/spool/a\\b.spl", PathKind::kNative, u"/spool", u"a\\b.spl"},
      // ...and a separator in data.
      {u"Software\\Norvane\\Printers", PathKind::kData, u"Software\\Norvane", u"Printers"},
      {u"\\\\server\\share", PathKind::kData, u"\\\\server", u"share"},
      {u"\\root", PathKind::kData, u"\\", u"root"},
      {u"a/b\\c", PathKind::kData, u"a/b", u"c"},
      {u"a\\b/c", PathKind::kData, u"a\\b", u"c"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.path));
    PathSplit split = SplitPath(c.path, c.kind);
    EXPECT_EQ(split.folder, c.folder);
    EXPECT_EQ(split.file_name, c.file_name);
  }
}

struct AppendCase {
  std::u16string_view folder;
  std::u16string_view name;
  PathKind kind;
  std::u16string_view joined;
};

TEST(Path, AppendsWithExactlyOneSeparator) {
  constexpr AppendCase kCases[] = {
      {u"/a", u"b", PathKind::kNative, u"/a/b"},
      {u"/a/", u"b", PathKind::kNative, u"/a/b"},
      {u"/a//", u"//b", PathKind::kNative, u"/a/b"},
      {u"/", u"b", PathKind::kNative, u"/b"},
      {u"", u"b", PathKind::kNative, u"b"},
      {u"/a", u"", PathKind::kNative, u"/a/"},
      {u"/a", u"b/c", PathKind::kNative, u"/a/b/c"},
      // A native folder ending in a backslash keeps it: it is part of the name.
      {u"/a\\", u"b", PathKind::kNative, u"/a\\/b"},
      {u"Software\\Norvane", u"Printers", PathKind::kData, u"Software\\Norvane\\Printers"},
      {u"Software\\Norvane\\", u"\\Printers", PathKind::kData, u"Software\\Norvane\\Printers"},
      {u"Software", u"Norvane", PathKind::kData, u"Software\\Norvane"},
      {u"/home/u/", u"\\Application Data", PathKind::kData, u"/home/u/Application Data"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(std::u16string(c.folder) + u" + " + std::u16string(c.name)));
    EXPECT_EQ(AppendPath(c.folder, c.name, c.kind), c.joined);
  }
}

struct ExtensionCase {
  std::u16string_view path;
  PathKind kind;
  std::u16string_view stripped;
  std::u16string_view bare_name;
};

TEST(Path, StripsTheExtensionOfTheFileNameOnly) {
  constexpr ExtensionCase kCases[] = {
      {u"/drivers/Brimlet.dll", PathKind::kNative, u"/drivers/Brimlet", u"Brimlet"},
      {u"a/b.tar.gz", PathKind::kNative, u"a/b.tar", u"b.tar"},
      {u"a.d/b", PathKind::kNative, u"a.d/b", u"b"},
      {u"Vantor.ini", PathKind::kNative, u"Vantor", u"Vantor"},
      {u"/logs/.log", PathKind::kNative, u"/logs/", u""},
      {u"name.", PathKind::kNative, u"name", u"name"},
      {u"", PathKind::kNative, u"", u""},
      {u"C.x\\Dorvisk", PathKind::kData, u"C.x\\Dorvisk", u"Dorvisk"},
      {u"C.x\\Dorvisk", PathKind::kNative, u"C", u"C"},
      {u"C:\\KLOG\\Dorvisk.exe", PathKind::kData, u"C:\\KLOG\\Dorvisk", u"Dorvisk"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.path));
    EXPECT_EQ(StripExtension(c.path, c.kind), c.stripped);
    EXPECT_EQ(FileNameWithoutExtension(c.path, c.kind), c.bare_name);
  }
}

}  // namespace
}  // namespace platform
