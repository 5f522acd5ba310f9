#include "sorvald_library.h"

#include "platform/base/unicode.h"

namespace sorvald_test {
namespace {

template <typename Pointer>
bool Bind(HMODULE module, const char* name, Pointer& pointer) {
  pointer = reinterpret_cast<Pointer>(GetProcAddress(module, name));
  return pointer != nullptr;
}

}  // namespace

SorvaldLibrary::SorvaldLibrary() {
  module = LoadLibraryW(platform::Utf8ToUtf16(SORVALD_LIBRARY).c_str());
  if (!module) return;
  complete_ = Bind(module, "SNMPOpenA", OpenA) & Bind(module, "SNMPOpenW", OpenW) & Bind(module, "SNMPClose", Close) &
              Bind(module, "SNMPSetTimeOut", SetTimeOut) & Bind(module, "SNMPSetRetryCount", SetRetryCount) &
              Bind(module, "SNMPGetA", GetA) & Bind(module, "SNMPGetW", GetW) &
              Bind(module, "SNMPGetNextA", GetNextA) & Bind(module, "SNMPGetNextW", GetNextW) &
              Bind(module, "SNMPSubTreeA", SubTreeA) & Bind(module, "SNMPSubTreeW", SubTreeW) &
              Bind(module, "SNMPReleaseValueA", ReleaseValueA) & Bind(module, "SNMPReleaseValueW", ReleaseValueW) &
              Bind(module, "SNMPReleaseValuesA", ReleaseValuesA) &
              Bind(module, "SNMPReleaseValuesW", ReleaseValuesW) &
              Bind(module, "SNMPSetResponseWaitTime", SetResponseWaitTime);
}

SorvaldLibrary::~SorvaldLibrary() {
  if (module) FreeLibrary(module);
}

}  // namespace sorvald_test
