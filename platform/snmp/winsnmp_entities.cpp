// Entities and contexts: SnmpStrToEntity, SnmpFreeEntity, SnmpEntityToStr,
// SnmpSetTimeout, SnmpSetRetry, SnmpStrToContext, SnmpFreeContext.
#include <arpa/inet.h>
#include <netdb.h>

#include <cstring>

#include "platform/base/machine_root.h"
#include "platform/snmp/winsnmp.h"
#include "winsnmp_application.h"

using namespace platform::snmp::internal;

namespace {

// The longest community string SnmpStrToContext accepts.
constexpr std::size_t kMaxCommunityBytes = 255;

// The agent's port: machine.ini's SnmpPort, 161 when it names no port.
std::uint16_t AgentPort() {
  const UINT port = platform::ReadMachineSettings().snmp_port;
  // A setting of 0 or above 65535 falls back to 161.
  return port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : 161;
}

// A dotted IPv4 address, or a host name that resolves to one.
std::optional<in_addr> ResolveAddress(const char* text) {
  in_addr address{};
  // A literal dotted address is tried first and needs no lookup.
  if (::inet_pton(AF_INET, text, &address) == 1) return address;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  // The hints limit results to IPv4 datagram addresses; only the first result is used.
  if (::getaddrinfo(text, nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  // ai_family is AF_INET, so ai_addr points at a sockaddr_in.
  address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return address;
}

}  // namespace

extern "C" {

HSNMP_ENTITY WINAPI SnmpStrToEntity(HSNMP_SESSION session, LPCSTR string) {
  Application& app = TheApplication();
  std::unique_lock lock(app.mutex);
  const HandleId id = IdOf(session);
  // Checks go in order: not started, unknown session, bad text. Errors before a session is known
  // are reported with session 0, so only the thread's error is set.
  if (app.start_ups == 0) return (app.Fail(0, SNMPAPI_NOT_INITIALIZED), nullptr);
  if (!app.sessions.contains(id)) return (app.Fail(0, SNMPAPI_SESSION_INVALID), nullptr);
  // In translated mode no text is accepted as an entity. Only the untranslated modes take address
  // text.
  if (!string || !*string || app.translate_mode == SNMPAPI_TRANSLATED) {
    return (app.Fail(id, SNMPAPI_ENTITY_UNKNOWN), nullptr);
  }
  // SNMPAPI_UNTRANSLATED_V1 gives version 1; the other untranslated mode gives 2c.
  const std::int32_t version = app.translate_mode == SNMPAPI_UNTRANSLATED_V1 ? platform::snmp::kVersion1
                                                                             : platform::snmp::kVersion2c;
  // Name resolution may take a while: not under the lock.
  const std::string text(string);
  lock.unlock();
  auto address = ResolveAddress(text.c_str());
  const std::uint16_t port = AgentPort();
  lock.lock();
  // The session may have been closed while unlocked, so it is checked again before an entity is
  // made in it.
  if (!app.sessions.contains(id)) return (app.Fail(0, SNMPAPI_SESSION_INVALID), nullptr);
  if (!address) return (app.Fail(id, SNMPAPI_ENTITY_UNKNOWN), nullptr);

  // Time-out and retries start at EntityObject's defaults until SnmpSetTimeout or SnmpSetRetry
  // change them.
  EntityObject entity;
  entity.session = id;
  entity.address.sin_family = AF_INET;
  entity.address.sin_addr = *address;
  entity.address.sin_port = htons(port);
  entity.version = version;
  const HandleId handle = app.NewHandle();
  app.entities.emplace(handle, entity);
  return HandleOf<HSNMP_ENTITY>(handle);
}

SNMPAPI_STATUS WINAPI SnmpFreeEntity(HSNMP_ENTITY entity) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  // Checked here so that an unknown handle is an error rather than a silent no-op in
  // ReleaseEntity.
  if (!app.entities.contains(IdOf(entity))) return app.Fail(0, SNMPAPI_ENTITY_INVALID);
  // Drops one hold; while other holds remain, the entity and its handle stay valid.
  app.ReleaseEntity(IdOf(entity));
  return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpEntityToStr(HSNMP_ENTITY entity, smiUINT32 size, LPSTR string) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  auto it = app.entities.find(IdOf(entity));
  if (it == app.entities.end()) return app.Fail(0, SNMPAPI_ENTITY_INVALID);
  // No room even for the terminating zero.
  if (!string || size == 0) return app.Fail(it->second.session, SNMPAPI_OUTPUT_TRUNCATED);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &it->second.address.sin_addr, text, sizeof(text));
  const std::size_t length = std::strlen(text);
  const std::size_t copied = std::min<std::size_t>(length, size - 1);
  std::memcpy(string, text, copied);
  string[copied] = '\0';
  if (copied < length) return app.Fail(it->second.session, SNMPAPI_OUTPUT_TRUNCATED);
  // On success the result is the length including the terminator.
  return static_cast<SNMPAPI_STATUS>(length + 1);
}

SNMPAPI_STATUS WINAPI SnmpSetTimeout(HSNMP_ENTITY hEntity, smiTIMETICKS nPolicyTimeout) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  auto it = app.entities.find(IdOf(hEntity));
  if (it == app.entities.end()) return app.Fail(0, SNMPAPI_ENTITY_INVALID);
  // Any value is stored as given; there is no range check.
  it->second.timeout_cs = nPolicyTimeout;
  return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpSetRetry(HSNMP_ENTITY hEntity, smiUINT32 nPolicyRetry) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  auto it = app.entities.find(IdOf(hEntity));
  if (it == app.entities.end()) return app.Fail(0, SNMPAPI_ENTITY_INVALID);
  // Any count is stored as given; there is no range check.
  it->second.retries = nPolicyRetry;
  return SNMPAPI_SUCCESS;
}

HSNMP_CONTEXT WINAPI SnmpStrToContext(HSNMP_SESSION session, smiLPCOCTETS string) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  const HandleId id = IdOf(session);
  if (app.start_ups == 0) return (app.Fail(0, SNMPAPI_NOT_INITIALIZED), nullptr);
  if (!app.sessions.contains(id)) return (app.Fail(0, SNMPAPI_SESSION_INVALID), nullptr);
  // The descriptor is checked before the mode, so a malformed context is CONTEXT_INVALID even in
  // translated mode.
  if (!string || (string->len != 0 && !string->ptr) || string->len > kMaxCommunityBytes) {
    return (app.Fail(id, SNMPAPI_CONTEXT_INVALID), nullptr);
  }
  if (app.translate_mode == SNMPAPI_TRANSLATED) return (app.Fail(id, SNMPAPI_CONTEXT_UNKNOWN), nullptr);
  ContextObject context;
  context.session = id;
  // The bytes are copied as they are, zero bytes included.
  context.community.assign(reinterpret_cast<const char*>(string->ptr), string->len);
  const HandleId handle = app.NewHandle();
  app.contexts.emplace(handle, std::move(context));
  return HandleOf<HSNMP_CONTEXT>(handle);
}

SNMPAPI_STATUS WINAPI SnmpFreeContext(HSNMP_CONTEXT context) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  if (!app.contexts.contains(IdOf(context))) return app.Fail(0, SNMPAPI_CONTEXT_INVALID);
  // Drops one hold; the context is removed only when the last hold goes.
  app.ReleaseContext(IdOf(context));
  return SNMPAPI_SUCCESS;
}

}  // extern "C"
