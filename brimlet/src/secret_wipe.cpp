#include "secret_wipe.h"

#include <string.h>

namespace brimlet {

void WipeBytes(void* data, std::size_t size) {
  if (data && size > 0) explicit_bzero(data, size);
}

void WipePassword(PageHeader& header) { WipeBytes(header.UserPassword, sizeof(header.UserPassword)); }

void WipeText(std::string& text) {
  WipeBytes(text.data(), text.size());
  text.clear();
}

}  // namespace brimlet
