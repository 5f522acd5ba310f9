// The end of a T.6 coded page: EOFB, the end-of-facsimile-block.
//
// ITU-T T.6 ends a page's coded rows with two EOL codes:
//
//     000000000001 000000000001      (24 bits, then fill bits 0 to the byte)
//
// A raw MMR page has no container that says where the page ends, so the
// device relies on this mark. libtiff's G4 coder (4.5, Fax4PostEncode) ends
// every strip with it and then pads to the byte: the strip can be sent as it
// is. The check stays, because a TIFF strip does not need the mark (its byte
// count bounds it) and another libtiff build could leave it out.
#pragma once

#include <cstdint>
#include <span>

namespace jaskel {

// EOFB as whole bytes, for appending at a byte boundary: a decoder takes the
// zero bits before an EOL as fill.
inline constexpr std::uint8_t kEndOfBlockBytes[] = {0x00, 0x10, 0x01};

// True when the coded bytes end with EOFB followed by fewer than 8 fill bits.
bool EndsWithEndOfBlock(std::span<const std::uint8_t> coded);

}  // namespace jaskel
