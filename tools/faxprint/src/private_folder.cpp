// The private folder of one faxprint run.
#include "private_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace faxprint {

std::optional<PrivateFolder> PrivateFolder::Create(std::string& error) {
  std::error_code code;
  auto base = std::filesystem::temp_directory_path(code);
  if (code) base = "/tmp";
  std::string pattern = (base / "faxprint-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a private folder in " + base.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return PrivateFolder(pattern);
}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace faxprint
