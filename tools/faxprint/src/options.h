// The faxprint command line.
//
//   faxprint [--queue NAME] [--dpi N] [--max-pages N] [-o NAME=VALUE]... FILE...
//   faxprint --help
//
// --queue prints to that queue; without it faxprint sets up and prints to
// its own default device (default_device.h). --dpi asks for a resolution
// through the DEVMODE (dmPrintQuality and dmYResolution); the driver
// decides which it takes. --max-pages sets the most pages the job may have
// (print_job.h: kDefaultMaxJobPages). These options also take the form
// --name=value.
// -o (also -oNAME=VALUE) sets one of the job's document settings
// (job_settings.h), each at most once; --help lists them with their values.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "job_settings.h"

namespace faxprint {

inline constexpr std::string_view kUsage =
    "usage: faxprint [--queue NAME] [--dpi N] [--max-pages N] [-o NAME=VALUE]... [--properties] FILE...\n"
    "       faxprint --help\n";

struct Options {
  bool help = false;  // --help: the usage and the settings, nothing printed
  std::optional<std::string> queue;
  std::optional<short> dpi;
  std::optional<std::size_t> max_pages;
  std::vector<JobSetting> settings;
  bool properties = false;  // --properties: the driver's document sheet before the job prints
  std::vector<std::filesystem::path> files;
};

// ParseOptions reads the arguments after the program name; nullopt with
// `error` set for an unknown option, a missing, empty or out-of-range value,
// an option or setting given twice (--dpi and -o resolution count as one),
// or no file (unless --help). "--" ends the options.
std::optional<Options> ParseOptions(std::span<const char* const> args, std::string& error);

}  // namespace faxprint
