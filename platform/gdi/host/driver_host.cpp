// The driver host: loading and enabling a driver, its PDEV and surface, and
// the document, page and reset calls in GDI's order.
#include <algorithm>
#include <cstring>

#include "driver_host_state.h"
#include "errno_map.h"
#include "gdi_device.h"
#include "gdi_surface.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/kernel/module.h"

namespace platform::gdi {
namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The hooks no PDEV can do without.
constexpr ULONG kRequiredHooks[] = {INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvDisablePDEV,
                                    INDEX_DrvEnableSurface, INDEX_DrvDisableSurface};

// A sane bound on a DRVFN table: there are fewer than a hundred DDI entries.
constexpr ULONG kMaxTableEntries = 1024;

// The driver's copy of a DEVMODE: the caller's dmSize + dmDriverExtra bytes,
// padded with zeros to at least the public part, so a driver that reads a
// field past a short dmSize reads zeros, never past the buffer. nullopt when
// the bytes do not hold the DEVMODE they describe.
std::optional<std::vector<BYTE>> DevmodeCopy(std::span<const BYTE> devmode) {
  if (devmode.empty()) return std::vector<BYTE>();
  if (devmode.size() < offsetof(DEVMODEW, dmFields)) return std::nullopt;
  WORD size = 0, extra = 0;
  std::memcpy(&size, devmode.data() + offsetof(DEVMODEW, dmSize), sizeof size);
  std::memcpy(&extra, devmode.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  std::size_t total = std::size_t{size} + extra;
  if (size < offsetof(DEVMODEW, dmFields) || total > devmode.size()) return std::nullopt;
  std::vector<BYTE> copy(devmode.begin(), devmode.begin() + static_cast<std::ptrdiff_t>(total));
  copy.resize(std::max(total, sizeof(DEVMODEW) + extra), 0);
  return copy;
}

Palette DevicePalette(const HostPdev& pdev) {
  if (auto palette = PaletteOfHandle(pdev.dev.hpalDefault)) return *palette;
  if (pdev.gdi.cBitsPixel == 1) return Palette::Monochrome();
  return pdev.gdi.cBitsPixel <= 8 ? Palette::ForFormat(BMF_8BPP) : Palette::Bgr();
}

}  // namespace

// ---- The PDEV ----

std::optional<HostPdev> DriverHost::Impl::Enable(std::span<const BYTE> devmode) {
  auto copy = DevmodeCopy(devmode);
  if (!copy) {
    Fail(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  HostPdev pdev;
  pdev.devmode = std::move(*copy);
  pdev.devmode_size = devmode.size();
  pdev.log_address = log_address;
  pdev.device_name = printer_name;
  pdev.hdev = internal::CreateDevice();
  internal::FindDevice(pdev.hdev)->aborting = aborting;
  HSURF patterns[HS_DDI_MAX] = {};
  auto enable = Find<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  SetLastError(ERROR_SUCCESS);
  pdev.dhpdev = enable(pdev.devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(pdev.devmode.data()),
                       pdev.log_address.data(), HS_DDI_MAX, patterns, sizeof(GDIINFO),
                       reinterpret_cast<ULONG*>(&pdev.gdi), sizeof(DEVINFO), &pdev.dev, pdev.hdev,
                       pdev.device_name.data(), printer);
  if (!pdev.dhpdev) {
    DWORD error = GetLastError();
    internal::DeleteDevice(pdev.hdev);
    Fail(error == ERROR_SUCCESS ? ERROR_INVALID_PARAMETER : error);
    return std::nullopt;
  }
  internal::FindDevice(pdev.hdev)->pdev = pdev.dhpdev;
  Find<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(pdev.dhpdev, pdev.hdev);
  pdev.palette = DevicePalette(pdev);
  return pdev;
}

BOOL DriverHost::Impl::EnableSurfaceOf(HostPdev& target) {
  if (target.surface) return TRUE;
  HSURF surface = Find<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(target.dhpdev);
  if (!surface) return Fail(GetLastError() == ERROR_SUCCESS ? ERROR_INVALID_HANDLE : GetLastError());
  SURFOBJ* object = EngLockSurface(surface);
  if (!object) {
    // Not an engine surface: the driver cleans up what it made.
    Find<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(target.dhpdev);
    return Fail(ERROR_INVALID_HANDLE);
  }
  target.hsurf = surface;
  target.surface = object;
  return TRUE;
}

void DriverHost::Impl::Disable(HostPdev& target) {
  if (target.surface) {
    // Unlocked first: the driver deletes the surface in DrvDisableSurface.
    EngUnlockSurface(target.surface);
    target.surface = nullptr;
    target.hsurf = nullptr;
    Find<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(target.dhpdev);
  }
  Find<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(target.dhpdev);
  internal::DeleteDevice(target.hdev);
  target.dhpdev = nullptr;
  target.hdev = nullptr;
}

// ---- Loading ----

DriverHost::DriverHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<DriverHost> DriverHost::Load(std::u16string_view driver_file) {
  return platform::internal::GuardExport<std::unique_ptr<DriverHost>>(nullptr, [&]() -> std::unique_ptr<DriverHost> {
    std::u16string file(driver_file);
    HMODULE module = LoadLibraryW(file.c_str());
    if (!module) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->module = module;
    auto unload = [&](DWORD error) -> std::unique_ptr<DriverHost> {
      FreeLibrary(module);
      SetLastError(error);
      return nullptr;
    };
    auto enable_driver = reinterpret_cast<PFN_DrvEnableDriver>(GetProcAddress(module, "DrvEnableDriver"));
    if (!enable_driver) return unload(ERROR_PROC_NOT_FOUND);
    DRVENABLEDATA data{};
    if (!enable_driver(kHostEngineVersion, sizeof data, &data) || data.iDriverVersion < DDI_DRIVER_VERSION_NT4 ||
        data.c > kMaxTableEntries || (data.c > 0 && !data.pdrvfn)) {
      return unload(ERROR_BAD_DRIVER_LEVEL);
    }
    for (ULONG i = 0; i < data.c; ++i) {
      const DRVFN& entry = data.pdrvfn[i];
      if (entry.iFunc < impl->table.size() && entry.pfn) impl->table[entry.iFunc] = entry.pfn;
    }
    // DrvDisableDriver comes from the table, or else by name.
    impl->disable_driver = impl->Find<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver);
    if (!impl->disable_driver) {
      impl->disable_driver = reinterpret_cast<PFN_DrvDisableDriver>(GetProcAddress(module, "DrvDisableDriver"));
    }
    for (ULONG index : kRequiredHooks) {
      if (!impl->table[index]) {
        if (impl->disable_driver) impl->disable_driver();
        return unload(ERROR_PROC_NOT_FOUND);
      }
    }
    return std::unique_ptr<DriverHost>(new DriverHost(std::move(impl)));
  });
}

DriverHost::~DriverHost() {
  DisablePdev();
  if (impl_->disable_driver) impl_->disable_driver();
  FreeLibrary(impl_->module);
}

// ---- The device ----

BOOL DriverHost::EnablePdev(std::span<const BYTE> devmode, std::u16string_view printer_name,
                            std::u16string_view log_address, HANDLE printer) {
  if (impl_->pdev) return Fail(ERROR_INVALID_FUNCTION);
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    impl_->printer_name = printer_name;
    impl_->log_address = log_address;
    impl_->printer = printer;
    auto pdev = impl_->Enable(devmode);
    if (!pdev) return FALSE;
    impl_->pdev = std::move(*pdev);
    return TRUE;
  });
}

bool DriverHost::has_pdev() const { return impl_->pdev.has_value(); }

const GDIINFO& DriverHost::gdi_info() const {
  static const GDIINFO none{};
  return impl_->pdev ? impl_->pdev->gdi : none;
}

const DEVINFO& DriverHost::dev_info() const {
  static const DEVINFO none{};
  return impl_->pdev ? impl_->pdev->dev : none;
}

std::span<const BYTE> DriverHost::devmode() const {
  if (!impl_->pdev) return {};
  return std::span<const BYTE>(impl_->pdev->devmode).first(impl_->pdev->devmode_size);
}

BOOL DriverHost::EnableSurface() {
  if (!impl_->pdev) return Fail(ERROR_INVALID_FUNCTION);
  return impl_->EnableSurfaceOf(*impl_->pdev);
}

FLONG DriverHost::surface_hooks() const {
  if (!impl_->pdev || !impl_->pdev->hsurf) return 0;
  auto surface = internal::FindSurface(impl_->pdev->hsurf);
  return surface ? surface->hooks : 0;
}

bool DriverHost::is_banding() const {
  if (!impl_->pdev || !impl_->pdev->hsurf) return false;
  auto surface = internal::FindSurface(impl_->pdev->hsurf);
  return surface && surface->banding;
}

void DriverHost::RequestAbort() {
  impl_->aborting = true;
  if (impl_->pdev) {
    if (auto device = internal::FindDevice(impl_->pdev->hdev)) device->aborting = true;
  }
}

void DriverHost::DisablePdev() {
  if (!impl_->pdev) return;
  if (impl_->in_document) EndDoc(true);
  impl_->Disable(*impl_->pdev);
  impl_->pdev.reset();
}

// ---- The job ----

BOOL DriverHost::StartDoc(std::u16string_view document_name, DWORD job_id) {
  if (!impl_->pdev || !impl_->pdev->surface || impl_->in_document) return Fail(ERROR_INVALID_FUNCTION);
  auto start = impl_->Find<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  if (!start) return Fail(ERROR_PROC_NOT_FOUND);
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    std::u16string name(document_name);
    if (!start(impl_->pdev->surface, name.data(), job_id)) return FALSE;
    impl_->in_document = true;
    return TRUE;
  });
}

BOOL DriverHost::StartPage() {
  if (!impl_->in_document || impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  auto start = impl_->Find<PFN_DrvStartPage>(INDEX_DrvStartPage);
  if (!start) return Fail(ERROR_PROC_NOT_FOUND);
  impl_->page.clear();
  if (!start(impl_->pdev->surface)) return FALSE;
  impl_->in_page = true;
  return TRUE;
}

BOOL DriverHost::Draw(const BitmapDraw& draw) {
  if (!impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  if (!draw.IsValid()) return Fail(ERROR_INVALID_PARAMETER);
  // A banding page is drawn once per band, at its end.
  return platform::internal::GuardExport<BOOL>(FALSE, [&] { return impl_->Record(draw); });
}

BOOL DriverHost::DrawText(const TextDraw& text) {
  if (!impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  if (!text.IsValid()) return Fail(ERROR_INVALID_PARAMETER);
  return platform::internal::GuardExport<BOOL>(FALSE, [&] { return impl_->Record(text); });
}

BOOL DriverHost::DrawPath(const PathDraw& path) {
  if (!impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  if (!path.IsValid()) return Fail(ERROR_INVALID_PARAMETER);
  return platform::internal::GuardExport<BOOL>(FALSE, [&] { return impl_->Record(path); });
}

BOOL DriverHost::EndPage() {
  if (!impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  impl_->in_page = false;
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    if (is_banding()) {
      BOOL played = impl_->PlayBands();
      impl_->page.clear();
      return played;
    }
    auto send = impl_->Find<PFN_DrvSendPage>(INDEX_DrvSendPage);
    if (!send) return Fail(ERROR_PROC_NOT_FOUND);
    return send(impl_->pdev->surface);
  });
}

BOOL DriverHost::EndDoc(bool abort) {
  if (!impl_->in_document) return Fail(ERROR_INVALID_FUNCTION);
  impl_->in_document = false;
  impl_->in_page = false;
  impl_->page.clear();
  auto end = impl_->Find<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  if (!end) return Fail(ERROR_PROC_NOT_FOUND);
  return end(impl_->pdev->surface, abort ? ED_ABORTDOC : 0);
}

BOOL DriverHost::ResetDevice(std::span<const BYTE> devmode) {
  if (!impl_->pdev || impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    auto fresh = impl_->Enable(devmode);
    if (!fresh) return FALSE;
    if (auto reset = impl_->Find<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)) {
      if (!reset(impl_->pdev->dhpdev, fresh->dhpdev)) {
        DWORD error = GetLastError();
        impl_->Disable(*fresh);
        return Fail(error == ERROR_SUCCESS ? ERROR_INVALID_PARAMETER : error);
      }
    }
    bool had_surface = impl_->pdev->surface != nullptr;
    impl_->Disable(*impl_->pdev);
    impl_->pdev = std::move(*fresh);
    if (!had_surface) return TRUE;
    if (!impl_->EnableSurfaceOf(*impl_->pdev)) return FALSE;
    if (!impl_->in_document) return TRUE;
    // The document goes on on the new surface: GDI restarts it without a
    // name or a job id.
    auto start = impl_->Find<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    if (!start) return Fail(ERROR_PROC_NOT_FOUND);
    if (!start(impl_->pdev->surface, nullptr, 0)) {
      impl_->in_document = false;
      return FALSE;
    }
    return TRUE;
  });
}

}  // namespace platform::gdi
