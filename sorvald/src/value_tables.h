// The per-syntax handling of received values, as two tables that the
// exports and the tests both read:
//
//   SyntaxTable          how a received value is copied out of the session
//                        and how the copy is released
//   ValueConverterTable  how a copy becomes the caller's SNMPVALUE, in the
//                        A form (texts as bytes) and the W form (texts from
//                        the ANSI code page to UTF-16)
//
// Both have the same 17 rows, in this syntax order: 0x02 (INTEGER), 0x02
// (Integer32), 0x47, 0x41, 0x42, 0x43, 0x46, 0x04, 0x03, 0x44, 0x45, 0x40,
// 0x05, 0x80, 0x81, 0x82, 0x06.
#pragma once

#include <cstddef>

#include "platform/snmp/winsnmp.h"
#include "sorvald/sorvald.h"

namespace sorvald {

struct SyntaxRow {
  smiUINT32 syntax;
  // Copies `from` into the zeroed `to`; false when memory runs out.
  bool (*copy)(const smiVALUE& from, smiVALUE& to);
  void (*release)(smiVALUE& copy);
};

struct ValueConverterRow {
  smiUINT32 syntax;
  // Writes the fields of `out` that the value's type uses; false when
  // memory runs out or a text does not convert.
  bool (*to_ansi)(const smiVALUE& copy, SNMPVALUE& out);
  bool (*to_wide)(const smiVALUE& copy, SNMPVALUE& out);
};

inline constexpr std::size_t kSyntaxRows = 17;
extern const SyntaxRow SyntaxTable[kSyntaxRows];
extern const ValueConverterRow ValueConverterTable[kSyntaxRows];

// The SNMPVALUE type of a WinSNMP syntax; SNMPVALUE_NULL for one not listed.
SHORT SyntaxToValueType(smiUINT32 syntax);

// Hands a received value out into `out`: copied by its syntax, typed,
// converted in the A or W form, the copy released. A syntax not listed
// gives only the type SNMPVALUE_NULL. False when a step fails (the record
// is then left cleared).
bool HandOutValue(const smiVALUE& received, bool wide, SNMPVALUE& out);

// Frees the data of a handed-out value and clears the record.
void ReleaseHandedOutValue(SNMPVALUE& value);

}  // namespace sorvald
