// Writes the job stream parser's fuzz seeds into the folder it is given: the
// two-page sample job the tests build, framed as the driver frames it, and
// its header alone.
#include <filesystem>
#include <fstream>
#include <string>

#include "job_stream_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const auto write = [&](const char* name, const pjldump::testing::Bytes& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  };
  const auto sample = pjldump::testing::MakeSampleJob();
  pjldump::testing::JobStreamBuilder header;
  header.Begin().Line("@PJL JOB NAME = \"seed\"").Line("@PJL SET PAPERWIDTH = 4960").End();
  return write("sample-job.pjl", sample.stream) && write("header-only.pjl", header.bytes()) ? 0 : 1;
}
