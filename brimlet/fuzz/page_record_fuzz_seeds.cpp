// Writes the page-record fuzz seeds into the folder it is given: sheets as
// the rendering plug-in hands them over, for the fax and TIFF outputs, at
// two resolutions and turned.
#include <filesystem>
#include <fstream>
#include <vector>

#include "page_record_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  using brimlet::testing::PageRecordBuilder;
  const auto page = brimlet::testing::AsymmetricBitmap(96, 64);
  struct Seed {
    const char* name;
    std::vector<BYTE> bytes;
  };
  const Seed seeds[] = {
      {"fax-200.rec", PageRecordBuilder(page).DevId(PI_DEVID_FAX).Resolution(200).Build()},
      {"fax-400-turned.rec", PageRecordBuilder(page).DevId(PI_DEVID_FAX).Resolution(400).Rotate(3).Build()},
      {"tif-200.rec", PageRecordBuilder(page).DevId(PI_DEVID_TIF).Resolution(200).Build()},
  };
  for (const Seed& seed : seeds) {
    std::ofstream out(folder / seed.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) return 1;
  }
  return 0;
}
