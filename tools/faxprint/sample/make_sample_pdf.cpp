// Writes the sample PDF document (sample_pdf.h), samples/sample.pdf by
// default; the benchmark asks for more pages.
//
//   make_sample_pdf OUT [PAGES]      (default 1 page, at most 1000)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "sample_pdf.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: make_sample_pdf OUT [PAGES]\n", stderr);
    return 2;
  }
  const int pages = argc == 3 ? std::atoi(argv[2]) : 1;
  if (pages < 1 || pages > 1000) {
    std::fputs("make_sample_pdf: PAGES from 1 to 1000\n", stderr);
    return 2;
  }
  try {
    const std::string file = faxprint::sample::MakeSamplePdf(pages);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    if (!out.write(file.data(), static_cast<std::streamsize>(file.size())) || !out.flush()) {
      std::fprintf(stderr, "make_sample_pdf: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample_pdf: %s\n", e.what());
    return 1;
  }
  return 0;
}
