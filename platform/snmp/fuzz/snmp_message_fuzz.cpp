// Fuzzes the SNMP message decoder with whatever a datagram might hold. A
// datagram that decodes must encode again, and the encoding must decode to
// the same message: the decoder never accepts what the encoder could not
// have written.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/snmp/snmp_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::snmp;
  if (size > kMaxDatagramBytes) return 0;  // no datagram is longer
  auto message = DecodeMessage(std::span(data, size));
  if (!message) return 0;
  auto encoded = EncodeMessage(*message);
  if (!encoded) __builtin_trap();
  auto again = DecodeMessage(*encoded);
  if (!again || !(*again == *message)) __builtin_trap();
  return 0;
}
