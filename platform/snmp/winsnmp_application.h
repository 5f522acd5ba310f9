// Application: what WinSNMP keeps for the application (this process): its
// start-up count, the translate mode, and the table of sessions and of the
// objects made in them. One instance, made on first use and kept until the
// process ends (a session's thread may still run then), guarded by its mutex.
//
// Handles are numbers from one counter, never reused, cast to the handle
// types; a number found in the table of the wrong kind is an invalid handle.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/snmp/snmp_message.h"
#include "platform/snmp/winsnmp.h"
#include "transport.h"

namespace platform::snmp::internal {

using HandleId = std::uintptr_t;

struct SessionObject {
  HWND window = nullptr;
  UINT message = 0;
  smiUINT32 last_error = 0;
  std::unique_ptr<Transport> transport;
};

// Entities and contexts are held: by their maker, by every arrival handed
// out, and by every request outstanding. The last release frees them.
struct EntityObject {
  HandleId session = 0;
  sockaddr_in address{};
  std::int32_t version = kVersion1;
  smiTIMETICKS timeout_cs = 100;
  smiUINT32 retries = 3;
  int holds = 1;
};

struct ContextObject {
  HandleId session = 0;
  std::string community;
  int holds = 1;
};

struct VblObject {
  HandleId session = 0;
  std::vector<VarBind> bindings;
};

struct PduObject {
  HandleId session = 0;
  Pdu pdu;
};

struct Application {
  std::mutex mutex;
  int start_ups = 0;
  smiUINT32 translate_mode = SNMPAPI_TRANSLATED;
  HandleId next_handle = 1;
  std::map<HandleId, SessionObject> sessions;
  std::map<HandleId, EntityObject> entities;
  std::map<HandleId, ContextObject> contexts;
  std::map<HandleId, VblObject> vbls;
  std::map<HandleId, PduObject> pdus;

  HandleId NewHandle() { return next_handle++; }

  // Sets the calling thread's error and, when `session` is one, the
  // session's; returns SNMPAPI_FAILURE.
  SNMPAPI_STATUS Fail(HandleId session, smiUINT32 error);

  // Removes the session and every object made in it; the transport is
  // handed back so that its thread is stopped outside the mutex.
  std::unique_ptr<Transport> RemoveSession(HandleId session);

  // One hold less on an entity or context; the last one removes it.
  void ReleaseEntity(HandleId entity);
  void ReleaseContext(HandleId context);
};

// The application, made on first use.
Application& TheApplication();

// The calling thread's last error.
void SetThreadError(smiUINT32 error);
smiUINT32 ThreadError();

template <typename Handle>
HandleId IdOf(Handle handle) {
  return reinterpret_cast<HandleId>(handle);
}
template <typename Handle>
Handle HandleOf(HandleId id) {
  return reinterpret_cast<Handle>(id);
}

// Copies between WinSNMP's descriptors and the codec's values. Descriptor
// arrays come from AllocateDescriptor and go back through FreeDescriptor.
void* AllocateDescriptor(std::size_t bytes);
void FreeDescriptor(void* memory);
Oid OidFromDescriptor(const smiOID& oid);
// False when memory runs out (the descriptor is then left empty).
bool OidToDescriptor(std::span<const std::uint32_t> oid, smiOID& out);
// nullopt (with `error` set) for a value that cannot be sent.
std::optional<Value> ValueFromDescriptor(const smiVALUE& value, smiUINT32& error);
bool ValueToDescriptor(const Value& value, smiVALUE& out);

}  // namespace platform::snmp::internal
