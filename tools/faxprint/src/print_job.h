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
#include <optional>
#include <string>
#include <vector>

#include "document.h"
#include "job_settings.h"

namespace faxprint {

struct PrintRequest {
  std::u16string queue;
  std::u16string document_name;
  std::optional<short> dpi;                    // dmPrintQuality and dmYResolution, when given
  std::vector<JobSetting> settings;            // -o: the document settings the job asks for
  std::vector<std::unique_ptr<Document>> documents;  // printed one after another
};

// PrintDocuments prints the documents' pages as one job and answers how
// many pages it printed. nullopt with `error` set: the queue cannot be
// opened, the driver refuses a setting asked for (nothing is printed), a
// page cannot be made for the device, the driver refused a call, or the
// spooler side failed (its reason is on standard error too).
std::optional<std::size_t> PrintDocuments(const PrintRequest& request, std::string& error);

// The print processor's file name, the spooler side's command line for a
// journal and a queue (the program path first), and the environment it
// runs with.
inline constexpr char kPrintProcessorName[] = "print_processor";
std::vector<std::string> SpoolerSideCommand(const std::filesystem::path& program,
                                            const std::filesystem::path& journal, const std::u16string& queue);
inline constexpr char kSystemAccountVariable[] = "NORVANE_ACCOUNT=SYSTEM";

}  // namespace faxprint
