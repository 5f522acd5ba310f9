// The application side of a faxprint job, and the start of its spooler side.
#include "print_job.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "child_program.h"
#include "dialog_job_notice.h"
#include "interrupt_watch.h"
#include "driver_common/printer_handle.h"
#include "options.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/gdi/journal.h"
#include "job_properties.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/spooler.h"
#include "private_folder.h"

namespace faxprint {
namespace {

using platform::gdi::JournalRecorder;

// A whole job plays in far less; only a hung spooler side comes near it.
constexpr std::chrono::minutes kSpoolerSideLimit{10};

std::string Error(const std::string& what) { return what + " (error " + std::to_string(GetLastError()) + ")"; }

// The queue's default DEVMODE with the resolution and the settings asked
// for; empty (the queue's default as it is) when none is asked for.
std::optional<std::vector<BYTE>> JobDevMode(const PrintRequest& request, std::string& error) {
  if (!request.dpi && request.settings.empty() && !request.properties) return std::vector<BYTE>();
  driver_common::ScopedPrinter printer(request.queue.c_str(), 0);
  if (!printer.is_open()) {
    error = Error("no queue " + platform::Utf16ToUtf8(request.queue));
    return std::nullopt;
  }
  auto info = driver_common::ReadPrinterInfo2(printer.get());
  if (!info || info->get()->pDevMode == nullptr) {
    error = "the queue has no default settings";
    return std::nullopt;
  }
  const DEVMODEW* stored = info->get()->pDevMode;
  const std::size_t size = std::size_t{stored->dmSize} + stored->dmDriverExtra;
  if (stored->dmSize < sizeof(DEVMODEW)) {
    error = "the queue's default settings are too short";
    return std::nullopt;
  }
  std::vector<BYTE> devmode(size);
  std::memcpy(devmode.data(), stored, size);
  if (request.dpi) {
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmPrintQuality = *request.dpi;
    dm->dmYResolution = *request.dpi;
    dm->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
  }
  if (!ApplyJobSettings(devmode, printer.get(), request.settings, error)) return std::nullopt;
  if (request.properties && !EditJobSettingsInSheet(devmode, request.queue, error)) return std::nullopt;
  return devmode;
}

// One page into the journal: BeginPage, its drawing, EndPage.
bool RecordPage(JournalRecorder& dc, const PageContent& content, std::string& error) {
  if (!dc.BeginPage()) return false;
  if (content.bitmap && !dc.DrawBitmap(*content.bitmap)) return false;
  if (content.bands && !content.bands([&](const platform::gdi::BitmapDraw& band) { return dc.DrawBitmap(band) != FALSE; },
                                      error)) {
    return false;
  }
  for (const auto& text : content.texts) {
    if (!dc.DrawText(text)) return false;
  }
  return dc.EndPage() != FALSE;
}

// "the job has more than 500 pages (--max-pages)".
std::string PageLimitError(std::size_t max_pages) {
  return "the job has more than " + std::to_string(max_pages) + " pages (--max-pages)";
}

// Before any job starts: every page of every document can be made for the
// device, and the pages known beforehand are within the job's limit.
bool CheckDocuments(const PrintRequest& request, const DeviceFrame& device, std::string& error) {
  std::size_t known_pages = 0;
  for (const auto& document : request.documents) {
    if (!document->CheckPages(device, error)) return false;
    known_pages += document->PageCount().value_or(0);
  }
  if (known_pages > request.max_pages) {
    error = PageLimitError(request.max_pages) + ": the documents have " + std::to_string(known_pages);
    return false;
  }
  return true;
}

// "the device simulator was killed by SIGKILL", with the device's own last
// word when it has one, once the watched device has ended; nullopt while it
// runs. `even_well`: an exit with code 0 counts too (a device that takes one
// job ends so once it has stored it).
std::optional<std::string> DeviceEnded(const PrintRequest& request, bool even_well) {
  if (!request.device) return std::nullopt;
  auto end = request.device->end();
  if (!end || (!even_well && end->exited && end->code == 0)) return std::nullopt;
  const std::string report = request.device->report ? request.device->report() : "";
  return request.device->name + " " + end->Describe() + (report.empty() ? "" : " (" + report + ")");
}

// The pages into the journal, which the spooler side plays as it grows.
std::optional<std::size_t> RecordPages(JournalRecorder& dc, const PrintRequest& request, std::string& error) {
  const DeviceFrame device = DeviceFrameOf(dc.gdi_info());
  std::size_t pages = 0;
  auto record = [&](const PageContent& content) {
    if (const int signal = InterruptSignal(); signal != 0) {
      error = std::string("interrupted by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + "; the job was cancelled";
      SetLastError(ERROR_CANCELLED);
      return false;
    }
    // No page more is made for a device that cannot take the job.
    if (auto ended = DeviceEnded(request, true)) {
      error = *ended + " while the job was recorded (" + std::to_string(pages) + " pages); the job was cancelled";
      SetLastError(ERROR_CANCELLED);
      return false;
    }
    if (pages == request.max_pages) {
      error = PageLimitError(request.max_pages) + "; it was cancelled";
      SetLastError(ERROR_CANCELLED);
      return false;
    }
    ++pages;
    if (RecordPage(dc, content, error)) return true;
    // A band that could not be made has said why; else the journal failed.
    if (error.empty()) error = Error("page " + std::to_string(pages) + " was not drawn");
    return false;
  };
  for (const auto& document : request.documents) {
    if (!document->ForEachPage(device, record, error)) {
      dc.AbortDocument();
      return std::nullopt;
    }
  }
  if (!dc.EndDocument()) {
    error = Error("the job was not completed");
    return std::nullopt;
  }
  return pages;
}

// The print processor is installed beside faxprint, as it is built.
std::filesystem::path PrintProcessorProgram() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / kPrintProcessorName;
}

// Waits for the spooler side's end (bounded) and answers its exit code as
// ChildProgram::Wait does. A watched device that fails meanwhile cancels the
// job: the spooler side is told to stop (it aborts its job at its next
// record), and `device_ended` says how the device ended.
std::optional<int> WaitForSpoolerSide(ChildProgram& spooler_side, const PrintRequest& request,
                                      std::optional<std::string>& device_ended) {
  const auto deadline = std::chrono::steady_clock::now() + kSpoolerSideLimit;
  while (request.device && !device_ended) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watch[2] = {{spooler_side.ExitFd(), POLLIN, 0}, {request.device->exit_fd, POLLIN, 0}};
    const int ready = ::poll(watch, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (watch[0].revents != 0) break;
    if (watch[1].revents != 0) {
      device_ended = DeviceEnded(request, false);
      // A device that ended well has stored a job; the spooler side ends by itself.
      if (!device_ended) break;
      spooler_side.Terminate();
    }
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return spooler_side.Wait(std::max(left, std::chrono::milliseconds(0)));
}

}  // namespace

std::vector<std::string> SpoolerSideCommand(const std::filesystem::path& program,
                                            const std::filesystem::path& journal, const std::u16string& queue) {
  return {program.string(), "--commits", std::to_string(ChildProgram::kPassedFd), journal.string(),
          platform::Utf16ToUtf8(queue)};
}

std::optional<std::size_t> PrintDocuments(const PrintRequest& request, std::string& error) {
  auto devmode = JobDevMode(request, error);
  if (!devmode) return std::nullopt;
  auto dc = JournalRecorder::Open(request.queue, *devmode);
  if (!dc) {
    error = Error("the queue " + platform::Utf16ToUtf8(request.queue) + " cannot be printed to");
    return std::nullopt;
  }
  const DeviceFrame device = DeviceFrameOf(dc->gdi_info());
  if (device.width_px == 0 || device.height_px == 0 || device.dpi_x == 0 || device.dpi_y == 0) {
    error = "the driver describes no printable page";
    return std::nullopt;
  }
  if (!CheckDocuments(request, device, error)) return std::nullopt;
  auto folder = PrivateFolder::Create(error);
  if (!folder) return std::nullopt;
  const auto journal = folder->path() / "job.nvjl";
  // The spooler side plays each page as soon as it is committed, over the
  // socket between the two sides.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    error = std::string("no socket to the spooler side: ") + std::strerror(errno);
    return std::nullopt;
  }
  platform::UniqueFd recorder_end(ends[0]);
  platform::UniqueFd player_end(ends[1]);
  if (!dc->BeginDocument(platform::FromPath(journal), request.document_name, recorder_end.get())) {
    error = Error("the document was not started");
    return std::nullopt;
  }
  recorder_end.Reset();  // the journal keeps its own

  ChildProgram spooler_side;
  if (!spooler_side.Start(SpoolerSideCommand(PrintProcessorProgram(), journal, request.queue), {kSystemAccountVariable},
                          false, error, player_end.get())) {
    dc->AbortDocument();
    return std::nullopt;
  }
  player_end.Reset();  // so that the recorder hears when the player goes
  auto pages = RecordPages(*dc, request, error);
  const DWORD recording_error = pages ? ERROR_SUCCESS : GetLastError();
  // A recording that stopped leaves the spooler side nothing to deliver: it
  // cancels its job at once rather than first playing what it was given.
  if (!pages && recording_error != ERROR_NO_DATA) spooler_side.Terminate();
  std::optional<std::string> device_ended;
  auto exit_code = WaitForSpoolerSide(spooler_side, request, device_ended);
  if (exit_code != 0 && pages && !device_ended) device_ended = DeviceEnded(request, false);
  if (exit_code != 0 && pages && device_ended) {
    error = *device_ended + " before the job was delivered; nothing was delivered";
    return std::nullopt;
  }
  if (exit_code != 0) {
    // The spooler side fails the job itself when the recording stopped;
    // when it failed first, the recording stopped because of it.
    if (pages || recording_error == ERROR_NO_DATA) {
      error = exit_code ? "the spooler side did not deliver the job" : "the spooler side did not end";
      if (exit_code) error = ExplainUndeliveredDialogJob(request.queue, *devmode).value_or(error);
    }
    return std::nullopt;
  }
  return pages;
}

}  // namespace faxprint
