// Reading the BMP and ICO files a resource text names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace rescomp {

// The packed DIB of a BMP file (its file header dropped, the rows right after
// the colour table). Throws ScriptError (`where`: ...) for a file that cannot
// be read or is no BMP the loader takes.
std::vector<BYTE> ReadBitmapFile(const std::filesystem::path& file, const std::string& where);

// The images of an ICO file and the directory entries that describe them.
struct IconImage {
  BYTE width;
  BYTE height;
  BYTE colours;
  WORD planes;
  WORD bits;
  std::vector<BYTE> dib;
};
std::vector<IconImage> ReadIconFile(const std::filesystem::path& file, const std::string& where);

}  // namespace rescomp
