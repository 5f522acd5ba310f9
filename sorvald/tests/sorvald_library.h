// Sorvald.so loaded as its caller loads it (LoadLibraryW from its path) with
// every export bound by name.
#pragma once

#include "platform/kernel/module.h"
#include "sorvald/sorvald.h"

namespace sorvald_test {

struct SorvaldLibrary {
  SorvaldLibrary();
  ~SorvaldLibrary();
  SorvaldLibrary(const SorvaldLibrary&) = delete;
  SorvaldLibrary& operator=(const SorvaldLibrary&) = delete;

  // True when the library loaded and every export was found.
  bool complete() const { return complete_; }

  HMODULE module = nullptr;
  PFN_SNMPOpenA OpenA = nullptr;
  PFN_SNMPOpenW OpenW = nullptr;
  PFN_SNMPClose Close = nullptr;
  PFN_SNMPSetTimeOut SetTimeOut = nullptr;
  PFN_SNMPSetRetryCount SetRetryCount = nullptr;
  PFN_SNMPGetA GetA = nullptr;
  PFN_SNMPGetW GetW = nullptr;
  PFN_SNMPGetNextA GetNextA = nullptr;
  PFN_SNMPGetNextW GetNextW = nullptr;
  PFN_SNMPSubTreeA SubTreeA = nullptr;
  PFN_SNMPSubTreeW SubTreeW = nullptr;
  PFN_SNMPReleaseValue ReleaseValueA = nullptr;
  PFN_SNMPReleaseValue ReleaseValueW = nullptr;
  PFN_SNMPReleaseValues ReleaseValuesA = nullptr;
  PFN_SNMPReleaseValues ReleaseValuesW = nullptr;
  PFN_SNMPSetResponseWaitTime SetResponseWaitTime = nullptr;

 private:
  bool complete_ = false;
};

}  // namespace sorvald_test
