// The whole faxprint job: a 10-page A4 image document printed to the
// embedded default device at a resolution, timed from start to the end of
// faxprint (which waits for the device to store the job), with the peak
// memory of the processes it ran (getrusage of the children: faxprint, its
// spooler side and the simulator, each waited for by its parent).
//
//   faxprint_bench FAXPRINT DPI     prints one line: dpi, seconds, peak MiB, exit code
//
// It reports and asserts nothing; bench/compare-faxprint runs it.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kPages = 10;
constexpr double kA4WidthInches = 210.0 / 25.4;
constexpr double kA4HeightInches = 297.0 / 25.4;

// A text-like A4 page: lines of "words" (black runs) with white between.
void WriteDocument(const std::filesystem::path& path, int dpi) {
  const int width = static_cast<int>(kA4WidthInches * dpi);
  const int height = static_cast<int>(kA4HeightInches * dpi);
  const int packed = (width + 7) / 8;
  std::ofstream out(path, std::ios::binary);
  std::vector<char> row(static_cast<std::size_t>(packed));
  const int line_pitch = dpi / 6;  // six lines to the inch
  for (int page = 0; page < kPages; ++page) {
    out << "P4\n" << width << ' ' << height << '\n';
    for (int y = 0; y < height; ++y) {
      std::fill(row.begin(), row.end(), 0);
      const bool in_text = (y % line_pitch) < line_pitch / 2 && y > dpi / 2 && y < height - dpi / 2;
      if (in_text) {
        for (int byte = packed / 10; byte < packed - packed / 10; ++byte) {
          // Words of varying length, a different rhythm on every line and page.
          if (((byte * 7 + y / line_pitch * 3 + page) % 11) < 8) row[static_cast<std::size_t>(byte)] = '\xFF';
        }
      }
      out.write(row.data(), packed);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: faxprint_bench FAXPRINT DPI\n", stderr);
    return 2;
  }
  const std::string faxprint = argv[1];
  const int dpi = std::atoi(argv[2]);
  if (dpi < 100 || dpi > 1200) {
    std::fputs("faxprint_bench: DPI from 100 to 1200\n", stderr);
    return 2;
  }
  std::string work_pattern = (std::filesystem::temp_directory_path() / "faxprint-bench-XXXXXX").string();
  if (::mkdtemp(work_pattern.data()) == nullptr) return 1;
  const std::filesystem::path work = work_pattern;
  const auto document = work / "document.pbm";
  WriteDocument(document, dpi);
  // A machine root of its own: the first run installs the driver there, as
  // a user's first run does.
  ::setenv("NORVANE_ROOT", (work / "root").c_str(), 1);

  std::vector<std::string> args = {faxprint, "--dpi", std::to_string(dpi), document.string()};
  std::vector<char*> argv_child;
  for (auto& a : args) argv_child.push_back(a.data());
  argv_child.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  int status = -1;
  if (posix_spawn(&pid, faxprint.c_str(), &actions, nullptr, argv_child.data(), environ) == 0) {
    ::waitpid(pid, &status, 0);
  }
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const double seconds = std::chrono::duration<double>(end - start).count();
  const int exit_code = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::printf("%d %.3f %.1f %d\n", dpi, seconds, static_cast<double>(usage.ru_maxrss) / 1024.0, exit_code);
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  return 0;
}
