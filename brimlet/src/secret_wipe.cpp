#include "secret_wipe.h"

#include "platform/base/memory.h"

namespace brimlet {

void WipeBytes(void* data, std::size_t size) { SecureZeroMemory(data, size); }

void WipePassword(PageHeader& header) { WipeBytes(header.UserPassword, sizeof(header.UserPassword)); }

void WipeText(std::string& text) {
  WipeBytes(text.data(), text.size());
  text.clear();
}

}  // namespace brimlet
