// Writes the sample document: a raw PBM (P4) file of three pages. Each page
// has a frame, a letter F in its top left (no turn or mirror of an F is an
// F), a solid block in its top-left corner, and as many squares along its
// bottom edge, from the left, as its page number, so a page out of order,
// turned or mirrored shows at a glance.
//
//   make_sample_pbm OUT [WIDTH HEIGHT]     (default 320 x 452, A4's proportion)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 3;

struct Page {
  int width;
  int height;
  std::vector<std::uint8_t> pixels;  // 1 black
  void Fill(int left, int top, int right, int bottom) {
    for (int y = std::max(0, top); y < std::min(height, bottom); ++y) {
      for (int x = std::max(0, left); x < std::min(width, right); ++x) pixels[static_cast<std::size_t>(y) * width + x] = 1;
    }
  }
};

Page DrawPage(int width, int height, int number) {
  Page page{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0)};
  const int unit = std::max(2, width / 20);
  // The frame.
  page.Fill(0, 0, width, 2);
  page.Fill(0, height - 2, width, height);
  page.Fill(0, 0, 2, height);
  page.Fill(width - 2, 0, width, height);
  // The corner block and the F beside it.
  page.Fill(unit, unit, 3 * unit, 3 * unit);
  const int fx = 5 * unit;
  const int fy = 2 * unit;
  page.Fill(fx, fy, fx + unit, fy + 8 * unit);                // stem
  page.Fill(fx, fy, fx + 5 * unit, fy + unit);                // top arm
  page.Fill(fx, fy + 3 * unit, fx + 3 * unit, fy + 4 * unit);  // middle arm
  // The page number as squares along the bottom edge.
  for (int i = 0; i < number; ++i) page.Fill(unit + i * 2 * unit, height - 3 * unit, 2 * unit + i * 2 * unit, height - 2 * unit);
  // A diagonal from the top right towards the middle, different on every page.
  for (int step = 0; step < width / 2; ++step) {
    const int x = width - 3 * unit - step;
    const int y = 3 * unit + step * number / 2;
    page.Fill(x, y, x + 2, y + 2);
  }
  return page;
}

void WritePage(std::ofstream& out, const Page& page) {
  out << "P4\n" << page.width << ' ' << page.height << '\n';
  const int packed = (page.width + 7) / 8;
  std::vector<char> row(static_cast<std::size_t>(packed));
  for (int y = 0; y < page.height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < page.width; ++x) {
      if (page.pixels[static_cast<std::size_t>(y) * page.width + x] != 0) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    out.write(row.data(), packed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fputs("usage: make_sample_pbm OUT [WIDTH HEIGHT]\n", stderr);
    return 2;
  }
  int width = 320;
  int height = 452;
  if (argc == 4) {
    width = std::atoi(argv[2]);
    height = std::atoi(argv[3]);
    if (width < 64 || height < 64 || width > 65535 || height > 65535) {
      std::fputs("make_sample_pbm: the size must be 64 to 65535 pixels a side\n", stderr);
      return 2;
    }
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  for (int number = 1; number <= kPages; ++number) WritePage(out, DrawPage(width, height, number));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_sample_pbm: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
