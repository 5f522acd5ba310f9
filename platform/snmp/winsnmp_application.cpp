// The application's table, errors and the descriptor copies.
#include "winsnmp_application.h"

#include <cstdlib>
#include <cstring>

namespace platform::snmp::internal {
namespace {

thread_local smiUINT32 thread_error = 0;

// The syntaxes whose value sits in the descriptor's smiOCTETS member; ValueFromDescriptor and
// ValueToDescriptor both use this test to pick the byte-copy path.
bool HasBytes(smiUINT32 syntax) {
  return syntax == SNMP_SYNTAX_OCTETS || syntax == SNMP_SYNTAX_BITS || syntax == SNMP_SYNTAX_OPAQUE ||
         syntax == SNMP_SYNTAX_IPADDR || syntax == SNMP_SYNTAX_NSAPADDR;
}

// Works on any of the application's per-kind maps, since each mapped object carries the `session`
// that made it.
template <typename Table>
void EraseOfSession(Table& table, HandleId session) {
  for (auto it = table.begin(); it != table.end();) {
    // erase returns the iterator after the removed entry, so the loop stays valid while removing.
    // For entries of sessions 1, 2 and 1, removing session 1 keeps only the middle one.
    it = it->second.session == session ? table.erase(it) : std::next(it);
  }
}

}  // namespace

Application& TheApplication() {
  // Never destroyed: a session's thread may outlive the end of main.
  static Application* application = new Application;
  return *application;
}

void SetThreadError(smiUINT32 error) { thread_error = error; }
smiUINT32 ThreadError() { return thread_error; }

// With `session` 0 or unknown, only the calling thread's error changes.
SNMPAPI_STATUS Application::Fail(HandleId session, smiUINT32 error) {
  SetThreadError(error);
  if (auto it = sessions.find(session); it != sessions.end()) it->second.last_error = error;
  return SNMPAPI_FAILURE;
}

std::unique_ptr<Transport> Application::RemoveSession(HandleId session) {
  auto it = sessions.find(session);
  if (it == sessions.end()) return nullptr;
  // The transport is moved out before the entry is erased, so erasing does not destroy it, and
  // stop its thread, while the caller still holds the mutex.
  std::unique_ptr<Transport> transport = std::move(it->second.transport);
  sessions.erase(it);
  EraseOfSession(entities, session);
  EraseOfSession(contexts, session);
  EraseOfSession(vbls, session);
  EraseOfSession(pdus, session);
  return transport;
}

void Application::ReleaseEntity(HandleId entity) {
  auto it = entities.find(entity);
  // Each call takes one hold. The entry goes once holds reach zero or below, so an entity with
  // only its maker's hold is removed by the first release.
  if (it != entities.end() && --it->second.holds <= 0) entities.erase(it);
}

void Application::ReleaseContext(HandleId context) {
  auto it = contexts.find(context);
  if (it != contexts.end() && --it->second.holds <= 0) contexts.erase(it);
}

// A zero-byte request still asks for one byte, so a null return can only mean memory ran out.
// calloc also zeroes the block.
void* AllocateDescriptor(std::size_t bytes) { return std::calloc(bytes == 0 ? 1 : bytes, 1); }
void FreeDescriptor(void* memory) { std::free(memory); }

Oid OidFromDescriptor(const smiOID& oid) {
  // An empty or pointerless descriptor gives an empty OID without reading through ptr.
  if (oid.len == 0 || !oid.ptr) return {};
  return Oid(oid.ptr, oid.ptr + oid.len);
}

bool OidToDescriptor(std::span<const std::uint32_t> oid, smiOID& out) {
  // Cleared first, so `out` is empty on every path, failure included.
  out = smiOID{0, nullptr};
  // An empty OID needs no allocation and stays length 0 with a null pointer.
  if (oid.empty()) return true;
  auto* components = static_cast<smiUINT32*>(AllocateDescriptor(oid.size() * sizeof(smiUINT32)));
  if (!components) return false;
  std::memcpy(components, oid.data(), oid.size() * sizeof(smiUINT32));
  out = smiOID{static_cast<smiUINT32>(oid.size()), components};
  return true;
}

std::optional<Value> ValueFromDescriptor(const smiVALUE& descriptor, smiUINT32& error) {
  const smiUINT32 syntax = descriptor.syntax;
  // A syntax above 0xFF is rejected before the cast to a one-byte tag, so 0x102 cannot pass as tag
  // 0x02.
  if (syntax > 0xFF || !IsKnownSyntax(static_cast<std::uint8_t>(syntax))) {
    error = SNMPAPI_SYNTAX_INVALID;
    return std::nullopt;
  }
  const auto tag = static_cast<std::uint8_t>(syntax);
  switch (syntax) {
    case SNMP_SYNTAX_INT:
      return Value::Integer(descriptor.value.sNumber);
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32:
      return Value::Unsigned(tag, descriptor.value.uNumber);
    case SNMP_SYNTAX_CNTR64:
      // Counter64 is rebuilt from its two halves: hipart 1 and lopart 2 give 0x100000002.
      return Value::Unsigned(tag, (std::uint64_t{descriptor.value.hNumber.hipart} << 32) |
                                      descriptor.value.hNumber.lopart);
    case SNMP_SYNTAX_OID: {
      const smiOID& oid = descriptor.value.oid;
      // A null pointer with a nonzero length is rejected before a span is built over it.
      if ((oid.len != 0 && !oid.ptr) || !IsEncodableOid(std::span(oid.ptr, oid.len))) {
        error = SNMPAPI_OID_INVALID;
        return std::nullopt;
      }
      return Value::ObjectId(OidFromDescriptor(oid));
    }
    default:
      break;
  }
  if (HasBytes(syntax)) {
    const smiOCTETS& octets = descriptor.value.string;
    // The length is capped at one datagram's size, since a longer value could never be sent.
    if ((octets.len != 0 && !octets.ptr) || octets.len > kMaxDatagramBytes) {
      error = SNMPAPI_SIZE_INVALID;
      return std::nullopt;
    }
    return Value::Octets(tag, std::span<const std::uint8_t>(octets.ptr, octets.len));
  }
  // Any other known syntax carries no payload and becomes an empty value with that tag.
  return Value::Empty(tag);
}

bool ValueToDescriptor(const Value& value, smiVALUE& out) {
  // Zeroed first so that union members not written below, pointers included, hold zero.
  out = smiVALUE{};
  out.syntax = value.syntax;
  switch (value.syntax) {
    case kSyntaxInteger:
      out.value.sNumber = value.integer;
      return true;
    case kSyntaxCounter32:
    case kSyntaxGauge32:
    case kSyntaxTimeTicks:
    case kSyntaxUInteger32:
      // Only the low 32 bits are kept for these 32-bit syntaxes.
      out.value.uNumber = static_cast<smiUINT32>(value.unsigned_number);
      return true;
    case kSyntaxCounter64:
      out.value.hNumber.hipart = static_cast<smiUINT32>(value.unsigned_number >> 32);
      out.value.hNumber.lopart = static_cast<smiUINT32>(value.unsigned_number);
      return true;
    case kSyntaxOid:
      return OidToDescriptor(value.oid, out.value.oid);
    default:
      break;
  }
  if (HasBytes(value.syntax)) {
    // Empty bytes need no allocation: the string stays length 0 with a null pointer.
    if (value.bytes.empty()) return true;
    auto* bytes = static_cast<smiBYTE*>(AllocateDescriptor(value.bytes.size()));
    if (!bytes) return false;
    std::memcpy(bytes, value.bytes.data(), value.bytes.size());
    out.value.string = smiOCTETS{static_cast<smiUINT32>(value.bytes.size()), bytes};
    return true;
  }
  // Any other syntax has no payload to copy.
  out.value.empty = 0;
  return true;
}

}  // namespace platform::snmp::internal
