// The driver's entry: the module instance, DrvEnableDriver with the table of
// hooks the engine calls, and DrvDisableDriver.
#include <array>

#include "driver_hooks.h"
#include "driver_lock.h"
#include "job_state.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/module.h"

namespace harlune {
namespace {

HINSTANCE g_module = nullptr;

// The engine version the driver is written for, and the smallest
// DRVENABLEDATA it fills.
constexpr ULONG kDriverVersion = 0x20000;
constexpr ULONG kEnableDataBytes = 16;

template <typename Function>
PFN AsPfn(Function* function) {
  return reinterpret_cast<PFN>(function);
}

// The hooks, in the order the engine has always been handed them.
const std::array<DRVFN, 25> kHookTable{{
    {INDEX_DrvEnablePDEV, AsPfn(&DrvEnablePDEV)},
    {INDEX_DrvCompletePDEV, AsPfn(&DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, AsPfn(&DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, AsPfn(&DrvEnableSurface)},
    {INDEX_DrvDisableSurface, AsPfn(&DrvDisableSurface)},
    {INDEX_DrvStartDoc, AsPfn(&DrvStartDoc)},
    {INDEX_DrvEndDoc, AsPfn(&DrvEndDoc)},
    {INDEX_DrvStartPage, AsPfn(&DrvStartPage)},
    {INDEX_DrvSendPage, AsPfn(&DrvSendPage)},
    {INDEX_DrvCopyBits, AsPfn(&DrvCopyBits)},
    {INDEX_DrvStrokePath, AsPfn(&DrvStrokePath)},
    {INDEX_DrvTextOut, AsPfn(&DrvTextOut)},
    {INDEX_DrvResetPDEV, AsPfn(&DrvResetPDEV)},
    {INDEX_DrvBitBlt, AsPfn(&DrvBitBlt)},
    {INDEX_DrvStretchBlt, AsPfn(&DrvStretchBlt)},
    {INDEX_DrvDitherColor, AsPfn(&DrvDitherColor)},
    {INDEX_DrvRealizeBrush, AsPfn(&DrvRealizeBrush)},
    {INDEX_DrvFillPath, AsPfn(&DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, AsPfn(&DrvStrokeAndFillPath)},
    {INDEX_DrvPaint, AsPfn(&DrvPaint)},
    {INDEX_DrvEscape, AsPfn(&DrvEscape)},
    {INDEX_DrvDrawEscape, AsPfn(&DrvDrawEscape)},
    {INDEX_DrvStartBanding, AsPfn(&DrvStartBanding)},
    {INDEX_DrvNextBand, AsPfn(&DrvNextBand)},
    {INDEX_DrvSetPalette, AsPfn(&DrvSetPalette)},
}};

}  // namespace

HINSTANCE ModuleInstance() { return g_module; }

}  // namespace harlune

HARLUNE_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    harlune::g_module = module;
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}

HARLUNE_EXPORT BOOL WINAPI DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  if (iEngineVersion < harlune::kDriverVersion || cj < harlune::kEnableDataBytes || pded == nullptr) return FALSE;
  pded->iDriverVersion = harlune::kDriverVersion;
  pded->c = static_cast<ULONG>(harlune::kHookTable.size());
  pded->pdrvfn = const_cast<DRVFN*>(harlune::kHookTable.data());
  harlune::ResetJobStateForDriver();
  harlune::DRVJOBSTATE& state = harlune::JobState();
  // A second enable in the same process keeps one mutex handle, not two.
  if (state.driver_mutex == nullptr) state.driver_mutex = harlune::CreateDriverMutex();
  return TRUE;
}

HARLUNE_EXPORT void WINAPI DrvDisableDriver() {
  harlune::ResetJobStateForDriver();
  harlune::DRVJOBSTATE& state = harlune::JobState();
  if (state.driver_mutex != nullptr) {
    CloseHandle(state.driver_mutex);
    state.driver_mutex = nullptr;
  }
}
