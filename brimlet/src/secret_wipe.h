// Wiping secrets before their memory is given back or reused: the job
// password reaches the library in every page record and must not linger in
// freed memory.
#pragma once

#include <cstddef>
#include <string>

#include "brimlet/page_record.h"

namespace brimlet {

// Clears `size` bytes at `data` with a write the compiler may not drop, as it
// may drop a memset in front of a free.
void WipeBytes(void* data, std::size_t size);

// Clears the password field of a copy of a page header.
void WipePassword(PageHeader& header);

// Clears the characters of a text that held a secret and empties it.
void WipeText(std::string& text);

}  // namespace brimlet
