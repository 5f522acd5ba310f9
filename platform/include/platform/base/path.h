// Path helpers for every module: split, append, extension.
//
// File paths are native POSIX paths held in UTF-16, separated by '/'. Texts
// that are data keep the backslashes they had on Windows (port names,
// "\\server" names, registry key paths), so each helper takes the kind of path
// it works on: PathKind::kNative splits at '/' only (a backslash is an ordinary
// character of a POSIX file name), PathKind::kData at '/' and '\'.
//
// The helpers never touch the file system and return views into their input
// where they can.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class PathKind { kNative, kData };

// A path cut at its last separator. The folder keeps no trailing separator,
// except a root ("/" or "\") that is all of it: "/a/b.txt" gives "/a" and
// "b.txt"; "/b.txt" gives "/" and "b.txt"; "b.txt" gives "" and "b.txt"; "a/"
// gives "a" and "".
struct PathSplit {
  std::u16string_view folder;
  std::u16string_view file_name;
};
PathSplit SplitPath(std::u16string_view path, PathKind kind = PathKind::kNative);

// `folder` and `name` joined by exactly one separator, whatever separators
// `folder` ends with and `name` starts with. The separator is '/' for native
// paths; for data paths it is the last one `folder` uses, '\' when it has none.
// An empty folder gives `name` as it is.
std::u16string AppendPath(std::u16string_view folder, std::u16string_view name, PathKind kind = PathKind::kNative);

// The path without the extension of its file name: the file name's last '.' and
// what follows it, as Windows finds an extension ("a/b.tar.gz" gives "a/b.tar";
// "a.d/b" has none; ".log" is all extension and gives "").
std::u16string_view StripExtension(std::u16string_view path, PathKind kind = PathKind::kNative);

// The file name of `path` without its extension ("/a/Brimlet.dll" gives "Brimlet").
std::u16string_view FileNameWithoutExtension(std::u16string_view path, PathKind kind = PathKind::kNative);

}  // namespace platform
