// Bytes as UTF-16 text, fifteen bits a unit: the text form of the stored
// password.
//
// The bytes are read as one bit string, most significant bit of each byte
// first, and cut into 15-bit groups; group g becomes the unit 0x4000 + g, and
// the last group is filled up with zero bits:
//
//     byte 0    byte 1    byte 2
//    |76543210|76543210|76543210|...
//    |<-- unit 0 ---->|<-- unit 1 ---->|...
//         15 bits         15 bits
//
// Every unit lies in U+4000..U+BFFF (CJK and Yi letters, Hangul), so the text
// holds no NUL, no surrogate, no control or ASCII character: it survives a
// REG_SZ value and a fixed UTF-16 field, and no reader takes it for a clear
// password. n bytes take ceil(8n / 15) units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fennor {

inline constexpr char16_t kFifteenBitFirstUnit = 0x4000;
inline constexpr char16_t kFifteenBitLastUnit = 0xBFFF;

// The number of units `byte_count` bytes pack into.
constexpr std::size_t FifteenBitUnitsFor(std::size_t byte_count) { return (byte_count * 8 + 14) / 15; }

std::u16string PackFifteenBitText(std::string_view bytes);

// The first byte a text packs, read from its first unit alone; nullopt for an
// empty text or a first unit out of range. Lets a reader learn a length that
// the text carries in front before it unpacks the rest.
std::optional<std::uint8_t> FifteenBitLeadingByte(std::u16string_view text);

// Exactly `byte_count` bytes back; nullopt unless the text has exactly
// FifteenBitUnitsFor(byte_count) units, each in range, and the filling bits
// are zero, so that every byte string has one text and no other text is read.
std::optional<std::string> UnpackFifteenBitText(std::u16string_view text, std::size_t byte_count);

}  // namespace fennor
