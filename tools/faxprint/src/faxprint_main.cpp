// faxprint: prints PDF, plain text, PBM and PNG files to a fax queue as an
// application would (options.h); the platform's print processor plays each
// job on the spooler side (print_job.h).
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "default_device.h"
#include "document.h"
#include "interrupt_watch.h"
#include "options.h"
#include "platform/base/unicode.h"
#include "print_job.h"

namespace faxprint {
namespace {

constexpr int kExitPrinted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& error) {
  std::fprintf(stderr, "faxprint: %s\n", error.c_str());
  return kExitFailed;
}

// The job folder and the files in it that a reader wants to open.
void ReportJobFolder(const std::filesystem::path& folder) {
  std::printf("faxprint: the job is in %s\n", folder.c_str());
  std::printf("faxprint: PJL lines: %s\n", (folder / "lines.txt").c_str());
  std::vector<std::filesystem::path> pages;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().starts_with("page-")) pages.push_back(entry.path());
  }
  std::sort(pages.begin(), pages.end());
  for (const auto& page : pages) std::printf("faxprint: page: %s\n", page.c_str());
}

int Run(std::span<const char* const> args) {
  // Pages are rendered a band at a time into buffers of some megabytes:
  // freed, they stay in the heap for the next band rather than going back
  // to the system and coming again as fresh, zeroed pages.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
  // Before any thread starts: a stop signal then cancels the job instead
  // of leaving its files and its spooler job behind.
  StartInterruptWatch();
  std::string error;
  auto options = ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "faxprint: %s\n%s", error.c_str(), std::string(kUsage).c_str());
    return kExitUsage;
  }
  if (options->help) {
    std::printf("%s\nThe job's document settings (-o NAME=VALUE, each at most once):\n%s", std::string(kUsage).c_str(),
                DescribeSettings().c_str());
    return kExitPrinted;
  }
  // Every file is read before the job starts: a bad one prints nothing.
  PrintRequest request;
  request.dpi = options->dpi;
  request.settings = options->settings;
  request.properties = options->properties;
  request.max_pages = options->max_pages.value_or(kDefaultMaxJobPages);
  request.document_name = platform::FromPath(options->files.front().filename());
  for (const auto& file : options->files) {
    auto read = ReadDocument(file);
    if (!read.document) return Fail(read.error);
    request.documents.push_back(std::move(read.document));
  }

  // Without a queue named, the job goes to the default device.
  std::optional<DefaultDevice> device =
      options->queue ? std::nullopt : DefaultDevice::SetUp(FindBuildPaths(), error);
  if (!options->queue && !device) return Fail(error);
  request.queue = options->queue ? platform::Utf8ToUtf16(*options->queue) : device->queue();
  // The job ends at once should the device this program started end first.
  if (device) request.device = device->Watch();
  auto pages = PrintDocuments(request, error);
  if (!pages) return Fail(error);
  std::printf("faxprint: %zu %s printed to %s\n", *pages, *pages == 1 ? "page" : "pages",
              platform::Utf16ToUtf8(request.queue).c_str());
  if (device) {
    auto folder = device->WaitForJob(error);
    if (!folder) return Fail(error);
    ReportJobFolder(*folder);
  }
  return kExitPrinted;
}

}  // namespace
}  // namespace faxprint

int main(int argc, char** argv) {
  try {
    return faxprint::Run(std::span<const char* const>(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "faxprint: %s\n", e.what());
    return 1;
  }
}
