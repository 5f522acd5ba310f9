// Ports: EnumPortsW and the port administration of the admin tool.
#include <string>
#include <vector>

#include "errno_map.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"
#include "spooler_calls.h"
#include "spooler_names.h"
#include "spooler_packing.h"
#include "spooler_security.h"

namespace platform::internal::spooler {
namespace {

constexpr DWORD kMaxPortNumber = 65535;

// What each kind of port reads back as.
struct PortKindInfo {
  PortKind kind;
  const char16_t* monitor;
  const char16_t* description;
  DWORD type;
};
constexpr PortKindInfo kPortKinds[] = {
    {PortKind::kLocal, kLocalMonitorName, kLocalMonitorName, PORT_TYPE_WRITE},
    {PortKind::kTcp, kTcpMonitorName, kTcpPortDescription, PORT_TYPE_WRITE | PORT_TYPE_READ},
};

const PortKindInfo& InfoOf(PortKind kind) {
  for (const PortKindInfo& info : kPortKinds) {
    if (info.kind == kind) return info;
  }
  return kPortKinds[0];
}

void PackPort(RecordPacker& packer, DWORD level, std::size_t index, const PortRow& port) {
  if (level == 1) {
    packer.Put(index, PORT_INFO_1W{packer.String(port.name)});
    return;
  }
  const PortKindInfo& kind = InfoOf(port.kind);
  PORT_INFO_2W info{};
  info.pPortName = packer.String(port.name);
  info.pMonitorName = packer.String(kind.monitor);
  info.pDescription = packer.String(kind.description);
  info.fPortType = kind.type;
  packer.Put(index, info);
}

DWORD AddPort(const PortRow& port) {
  if (DWORD code = CheckServerAdministrator(); code != ERROR_SUCCESS) return code;
  return WithStore(Access::kWrite, [&](Store& store) { return store.InsertPort(port); });
}

DWORD DeletePort(std::u16string_view name) {
  if (DWORD code = CheckServerAdministrator(); code != ERROR_SUCCESS) return code;
  if (FoldName(name) == FoldName(kFilePortName)) return ERROR_ACCESS_DENIED;
  return WithStore(Access::kWrite, [&](Store& store) {
    PortRow port;
    if (DWORD code = store.FindPort(name, &port); code != ERROR_SUCCESS) return code;
    bool in_use = false;
    if (DWORD code = store.PortInUse(port.name, &in_use); code != ERROR_SUCCESS) return code;
    if (in_use) return DWORD{ERROR_BUSY};
    return store.DeletePort(port.id);
  });
}

}  // namespace
}  // namespace platform::internal::spooler

namespace platform {

using internal::GuardExport;
using namespace internal::spooler;

BOOL AddStandardTcpIpPort(std::u16string_view name, std::u16string_view host, DWORD port) {
  return GuardExport(FALSE, [&]() -> BOOL {
    if (name.empty() || name.find(u',') != std::u16string_view::npos || host.empty() || port == 0 ||
        port > kMaxPortNumber) {
      return FailWith(ERROR_INVALID_PARAMETER);
    }
    PortRow row;
    row.name = name;
    row.kind = PortKind::kTcp;
    row.host = host;
    row.port_number = port;
    return ResultOf(AddPort(row));
  });
}

BOOL AddLocalPort(std::u16string_view path) {
  return GuardExport(FALSE, [&]() -> BOOL {
    if (!path.starts_with(u'/') || path.find(u'\0') != std::u16string_view::npos) return FailWith(ERROR_INVALID_NAME);
    PortRow row;
    row.name = path;
    row.kind = PortKind::kLocal;
    return ResultOf(AddPort(row));
  });
}

BOOL DeletePortByName(std::u16string_view name) {
  return GuardExport(FALSE, [&]() -> BOOL { return ResultOf(DeletePort(name)); });
}

}  // namespace platform

extern "C" BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                                  LPDWORD pcReturned) {
  using namespace platform::internal::spooler;
  if (!pcbNeeded || !pcReturned) return FailWith(ERROR_INVALID_PARAMETER);
  return platform::internal::GuardExport(FALSE, [&]() -> BOOL {
    *pcReturned = 0;
    std::u16string_view server = platform::WideView(pName);
    if (!server.empty() && !platform::IsThisComputer(server)) return FailWith(ERROR_INVALID_NAME);
    if (Level != 1 && Level != 2) return FailWith(ERROR_INVALID_LEVEL);
    std::vector<PortRow> ports;
    if (DWORD code = WithStore(Access::kRead, [&](Store& store) { return store.ListPorts(&ports); });
        code != ERROR_SUCCESS) {
      return FailWith(code);
    }
    std::size_t record_size = Level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
    BOOL packed = PackRecords(ports.size(), record_size, pPorts, cbBuf, pcbNeeded, [&](RecordPacker& packer) {
      for (std::size_t i = 0; i < ports.size(); ++i) PackPort(packer, Level, i, ports[i]);
    });
    if (packed) *pcReturned = static_cast<DWORD>(ports.size());
    return packed;
  });
}
