// Temporary files of a page: made exclusively in the account's private
// temporary folder (0700), closed and deleted on every path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace brimlet {

struct PageTempFile {
  HANDLE handle;
  std::u16string path;
};

// A new file "<prefix><hex>.tmp", or with `extension` (e.g. u"ttt") in place of
// "tmp", open for reading and writing. nullopt with the last error set.
std::optional<PageTempFile> CreatePageTempFile(std::u16string_view prefix, std::u16string_view extension = {});

// Closes the handle and resets it; nothing for a closed one.
void ClosePageFile(HANDLE& handle);
// Closes the handle (when open), deletes the file (when named) and forgets both.
void DiscardPageFile(HANDLE& handle, std::u16string& path);

}  // namespace brimlet
