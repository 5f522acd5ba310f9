#include "security_descriptor.h"

#include <cstring>

#include "platform/base/record.h"

namespace platform::internal::security {
namespace {

constexpr std::size_t kHeaderBytes = sizeof(SECURITY_DESCRIPTOR_RELATIVE);

std::optional<Sid> ReadSid(std::span<const BYTE> bytes, DWORD offset) {
  if (offset < kHeaderBytes || offset >= bytes.size()) return std::nullopt;
  auto rest = bytes.subspan(offset);
  auto length = SidLengthIn(rest);
  if (!length) return std::nullopt;
  return Sid(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(*length));
}

void Align4(std::vector<BYTE>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

}  // namespace

std::optional<Descriptor> ParseSelfRelative(std::span<const BYTE> bytes) {
  SECURITY_DESCRIPTOR_RELATIVE header{};
  ByteReader reader(bytes);
  if (!reader.ReadRecord(header)) return std::nullopt;
  if (header.Revision != SECURITY_DESCRIPTOR_REVISION || !(header.Control & SE_SELF_RELATIVE)) return std::nullopt;

  Descriptor descriptor;
  descriptor.extra_control = header.Control & kKeptControlBits;
  if (header.Owner != 0) {
    descriptor.owner = ReadSid(bytes, header.Owner);
    if (!descriptor.owner) return std::nullopt;
  }
  if (header.Group != 0) {
    descriptor.group = ReadSid(bytes, header.Group);
    if (!descriptor.group) return std::nullopt;
  }
  descriptor.dacl_present = (header.Control & SE_DACL_PRESENT) != 0;
  if (descriptor.dacl_present && header.Dacl != 0) {
    if (header.Dacl < kHeaderBytes || header.Dacl >= bytes.size()) return std::nullopt;
    auto rest = bytes.subspan(header.Dacl);
    if (rest.size() < sizeof(ACL)) return std::nullopt;
    WORD acl_size = 0;
    std::memcpy(&acl_size, rest.data() + offsetof(ACL, AclSize), sizeof(acl_size));
    if (acl_size > rest.size()) return std::nullopt;
    descriptor.dacl = ParseAcl(rest.first(acl_size));
    if (!descriptor.dacl) return std::nullopt;
    descriptor.dacl_revision = rest[0];
  }
  return descriptor;
}

std::optional<std::vector<BYTE>> BuildSelfRelative(const Descriptor& descriptor) {
  std::vector<BYTE> out(kHeaderBytes, 0);
  SECURITY_DESCRIPTOR_RELATIVE header{};
  header.Revision = SECURITY_DESCRIPTOR_REVISION;
  header.Control = static_cast<WORD>(SE_SELF_RELATIVE | (descriptor.extra_control & kKeptControlBits));
  if (descriptor.owner) {
    header.Owner = static_cast<DWORD>(out.size());
    out.insert(out.end(), descriptor.owner->begin(), descriptor.owner->end());
    Align4(out);
  }
  if (descriptor.group) {
    header.Group = static_cast<DWORD>(out.size());
    out.insert(out.end(), descriptor.group->begin(), descriptor.group->end());
    Align4(out);
  }
  if (descriptor.dacl_present) {
    header.Control |= SE_DACL_PRESENT;
    if (descriptor.dacl) {
      auto acl = BuildAcl(*descriptor.dacl, descriptor.dacl_revision);
      if (!acl) return std::nullopt;
      header.Dacl = static_cast<DWORD>(out.size());
      out.insert(out.end(), acl->begin(), acl->end());
    }
  }
  std::memcpy(out.data(), &header, sizeof(header));
  return out;
}

}  // namespace platform::internal::security
