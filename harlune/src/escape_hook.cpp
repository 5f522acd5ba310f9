// DrvEscape: the PDEV's answers to the escapes the driver supports. Takes
// no lock: it reads and sets only its own PDEV's copy count.
#include "driver_hooks.h"
#include "escape_answers.h"
#include "pdev_registry.h"

extern "C" ULONG WINAPI DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  try {
    harlune::PDEV* pdev = harlune::ValidatePdev(pso);
    if (pdev == nullptr) return 0;
    return harlune::AnswerEscape(iEsc, cjIn, pvIn, cjOut, pvOut, pdev->copy_count);
  } catch (...) {
    return 0;
  }
}
