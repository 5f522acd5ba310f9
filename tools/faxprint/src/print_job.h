// One faxprint job, both sides of it.
//
// Application side (this process, as the calling user): a device context on
// the queue through the print journal's recorder, each document's pages
// drawn as the document draws them for the device (document.h: bitmaps for
// PDF pages and images, runs of text for plain text), the journal written
// into a private folder. Spooler side: the platform's print processor
// (kPrintProcessorName), started as the local system account, plays the
// journal as a spooler job, and the queue's port delivers it. The device context stays open until the spooler
// side has ended, as an application's DC stays open over its job.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_program.h"
#include "document.h"
#include "job_settings.h"

namespace faxprint {

// The most pages one job prints unless --max-pages says otherwise: a fax of
// more is far more likely a file printed by mistake (a text of random bytes
// lays out as hundreds of pages) than one meant to be sent.
inline constexpr std::size_t kDefaultMaxJobPages = 500;

// The device a job goes to, when this program started it (the embedded
// default device): its end cancels the job at once, where the job would
// otherwise be recorded and played whole only to find no device.
struct DeviceWatch {
  std::string name;                                      // "the device simulator"
  int exit_fd = -1;                                      // readable (POLLIN) once the device has ended
  std::function<std::optional<ChildProgram::Ending>()> end;  // how it ended; nullopt while it runs
  std::function<std::string()> report;                   // its own last word on what failed, or ""
};

struct PrintRequest {
  std::u16string queue;
  std::u16string document_name;
  std::optional<short> dpi;                    // dmPrintQuality and dmYResolution, when given
  std::vector<JobSetting> settings;            // -o: the document settings the job asks for
  bool properties = false;                     // --properties: the document sheet on them first
  std::vector<std::unique_ptr<Document>> documents;  // printed one after another
  std::size_t max_pages = kDefaultMaxJobPages;        // the job ends, delivering nothing, past these
  std::optional<DeviceWatch> device;                  // a device this program started
};

// PrintDocuments prints the documents' pages as one job and answers how
// many pages it printed. nullopt with `error` set: the queue cannot be
// opened, the driver refuses a setting asked for, a page cannot be made for
// the device or the documents have more than max_pages pages where that is
// known beforehand (for all of these nothing is started), the job reached
// max_pages while it was drawn (it is cancelled), the driver refused a
// call, the spooler side failed (its reason is on standard error too), or
// the watched device ended before the job was delivered (the job is
// cancelled at once; the error says how the device ended and when).
std::optional<std::size_t> PrintDocuments(const PrintRequest& request, std::string& error);

// The print processor's file name, the spooler side's command line for a
// journal and a queue (the program path first), and the environment it
// runs with.
inline constexpr char kPrintProcessorName[] = "print_processor";
std::vector<std::string> SpoolerSideCommand(const std::filesystem::path& program,
                                            const std::filesystem::path& journal, const std::u16string& queue);
inline constexpr char kSystemAccountVariable[] = "NORVANE_ACCOUNT=SYSTEM";

}  // namespace faxprint
