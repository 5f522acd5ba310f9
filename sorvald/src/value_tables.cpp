// The syntax and converter tables of received values.
#include "value_tables.h"

#include <cstring>
#include <string_view>

#include "platform/base/code_page.h"
#include "platform/snmp/snmp_util.h"

namespace sorvald {
namespace {

// ---- Copies ----

bool CopyNumber(const smiVALUE& from, smiVALUE& to) {
  // Plain 32-bit syntaxes share one union member, so a single copy covers signed and unsigned
  // numbers alike.
  to.value.uNumber = from.value.uNumber;
  return true;
}

bool CopyCounter64(const smiVALUE& from, smiVALUE& to) {
  // The 64-bit counter is copied as its high and low halves; Convert64 joins them later.
  to.value.hNumber = from.value.hNumber;
  return true;
}

// The bytes into a zero-filled buffer one byte longer, so that the copy is
// a terminated text as well.
bool CopyBytes(const smiVALUE& from, smiVALUE& to) {
  const smiOCTETS& source = from.value.string;
  // A null source pointer counts as zero bytes, so the result is still a one-byte buffer, not a
  // failure.
  const smiUINT32 count = source.ptr ? source.len : 0;
  auto* bytes = static_cast<smiBYTE*>(SnmpUtilMemAlloc(count + 1));
  if (!bytes) return false;
  if (count) std::memcpy(bytes, source.ptr, count);
  to.value.string = smiOCTETS{count, bytes};
  return true;
}

// An address has exactly four bytes; any other length gives an empty value.
bool CopyIpAddress(const smiVALUE& from, smiVALUE& to) {
  // A null pointer also leaves `to` zeroed. HandOutValue then converts it into a text of count 0;
  // for example, a six-byte address gives count 0.
  if (from.value.string.len != 4 || !from.value.string.ptr) return true;
  return CopyBytes(from, to);
}

// NSAP addresses are not copied. The converters see a null pointer and hand out an empty text.
bool CopyNothing(const smiVALUE&, smiVALUE&) { return true; }

bool CopyLowByte(const smiVALUE& from, smiVALUE& to) {
  to.value.uNumber = from.value.empty;
  return true;
}

bool CopyOid(const smiVALUE& from, smiVALUE& to) {
  // An OID of length zero stays an empty value and is not copied.
  if (from.value.oid.len == 0) return true;
  // SnmpOidCopy allocates the copy's components. Its failure returns false, and HandOutValue then
  // clears `out`.
  return SnmpOidCopy(const_cast<smiLPOID>(&from.value.oid), &to.value.oid) != SNMPAPI_FAILURE;
}

// ---- Releases ----

void ReleaseByClearing(smiVALUE& copy) { copy.value = {}; }

void ReleaseBytes(smiVALUE& copy) {
  // The pointer and length are zeroed after freeing, so the copy does not keep a pointer to freed
  // memory.
  SnmpUtilMemFree(copy.value.string.ptr);
  copy.value.string = smiOCTETS{0, nullptr};
}

void ReleaseOid(smiVALUE& copy) { SnmpFreeDescriptor(SNMP_SYNTAX_OID, &copy.value.string); }

// ---- Converters ----

bool Convert32(const smiVALUE& copy, SNMPVALUE& out) {
  out.value.ulValue = copy.value.uNumber;
  return true;
}

bool Convert64(const smiVALUE& copy, SNMPVALUE& out) {
  // Example: hipart 1 and lopart 2 give 0x100000002, which is 4294967298.
  out.value.ullValue = (ULONGLONG{copy.value.hNumber.hipart} << 32) | copy.value.hNumber.lopart;
  return true;
}

std::string_view BytesOf(const smiVALUE& copy) {
  const smiOCTETS& octets = copy.value.string;
  // Copies left empty by CopyNothing or CopyIpAddress have a null pointer. They give an empty
  // view, so both text converters hand out a zero-length text.
  return octets.ptr ? std::string_view(reinterpret_cast<const char*>(octets.ptr), octets.len) : std::string_view();
}

bool TextToAnsi(const smiVALUE& copy, SNMPVALUE& out) {
  const std::string_view bytes = BytesOf(copy);
  // The buffer is one byte larger than the text, matching CopyBytes. `count` records only the
  // text's length.
  auto* text = static_cast<char*>(SnmpUtilMemAlloc(static_cast<UINT>(bytes.size() + 1)));
  if (!text) return false;
  if (!bytes.empty()) std::memcpy(text, bytes.data(), bytes.size());
  out.value.count = static_cast<ULONG>(bytes.size());
  out.data = text;
  return true;
}

bool TextToWide(const smiVALUE& copy, SNMPVALUE& out) {
  const std::string_view bytes = BytesOf(copy);
  std::u16string wide;
  // An empty text skips the conversion entirely. A conversion that fails makes the converter
  // return false, and HandOutValue releases `out`.
  if (!bytes.empty()) {
    auto converted = platform::AnsiToWide(bytes);
    if (!converted) return false;
    wide = std::move(*converted);
  }
  // `count` is measured in UTF-16 units, not bytes. A 19-character ASCII text gives 19. The extra
  // unit leaves room for a terminator after the text.
  auto* text = static_cast<WCHAR*>(SnmpUtilMemAlloc(static_cast<UINT>((wide.size() + 1) * sizeof(WCHAR))));
  if (!text) return false;
  if (!wide.empty()) std::memcpy(text, wide.data(), wide.size() * sizeof(WCHAR));
  out.value.count = static_cast<ULONG>(wide.size());
  out.data = text;
  return true;
}

bool OidToComponents(const smiVALUE& copy, SNMPVALUE& out) {
  const smiOID& oid = copy.value.oid;
  const smiUINT32 count = oid.ptr ? oid.len : 0;
  // The components are copied out of the session's OID into memory that ReleaseHandedOutValue
  // frees later.
  auto* components = static_cast<smiUINT32*>(SnmpUtilMemAlloc(count * sizeof(smiUINT32)));
  if (!components) return false;
  if (count) std::memcpy(components, oid.ptr, count * sizeof(smiUINT32));
  out.value.count = count;
  out.data = components;
  return true;
}

struct TypeOf {
  smiUINT32 syntax;
  SHORT type;
};

// SyntaxToValueType scans this list. A syntax with no entry here is handed out as SNMPVALUE_NULL.
constexpr TypeOf kValueTypes[] = {
    {SNMP_SYNTAX_INT, SNMPVALUE_INTEGER},           {SNMP_SYNTAX_UINT32, SNMPVALUE_UNSIGNED32},
    {SNMP_SYNTAX_CNTR32, SNMPVALUE_COUNTER32},      {SNMP_SYNTAX_GAUGE32, SNMPVALUE_GAUGE32},
    {SNMP_SYNTAX_TIMETICKS, SNMPVALUE_TIMETICKS},   {SNMP_SYNTAX_CNTR64, SNMPVALUE_COUNTER64},
    {SNMP_SYNTAX_OCTETS, SNMPVALUE_OCTETS},         {SNMP_SYNTAX_BITS, SNMPVALUE_BITS},
    {SNMP_SYNTAX_OPAQUE, SNMPVALUE_OPAQUE},         {SNMP_SYNTAX_NSAPADDR, SNMPVALUE_NSAPADDR},
    {SNMP_SYNTAX_IPADDR, SNMPVALUE_IPADDR},         {SNMP_SYNTAX_NULL, SNMPVALUE_NULL},
    {SNMP_SYNTAX_NOSUCHOBJECT, SNMPVALUE_NOSUCHOBJECT}, {SNMP_SYNTAX_NOSUCHINSTANCE, SNMPVALUE_NOSUCHINSTANCE},
    {SNMP_SYNTAX_ENDOFMIBVIEW, SNMPVALUE_ENDOFMIBVIEW}, {SNMP_SYNTAX_OID, SNMPVALUE_OID},
};

// The types whose records carry a data buffer.
bool HasData(SHORT type) { return (type >= SNMPVALUE_OCTETS && type <= SNMPVALUE_IPADDR) || type == SNMPVALUE_OID; }

}  // namespace

// This table must keep the same row order as ValueConverterTable. HandOutValue finds a syntax's
// index here and uses that same index in the converter table.
const SyntaxRow SyntaxTable[kSyntaxRows] = {
    {SNMP_SYNTAX_INT, CopyNumber, ReleaseByClearing},
    {SNMP_SYNTAX_INT32, CopyNumber, ReleaseByClearing},
    {SNMP_SYNTAX_UINT32, CopyNumber, ReleaseByClearing},
    {SNMP_SYNTAX_CNTR32, CopyNumber, ReleaseByClearing},
    {SNMP_SYNTAX_GAUGE32, CopyNumber, ReleaseByClearing},
    {SNMP_SYNTAX_TIMETICKS, CopyNumber, ReleaseByClearing},
    {SNMP_SYNTAX_CNTR64, CopyCounter64, ReleaseByClearing},
    {SNMP_SYNTAX_OCTETS, CopyBytes, ReleaseBytes},
    {SNMP_SYNTAX_BITS, CopyBytes, ReleaseBytes},
    {SNMP_SYNTAX_OPAQUE, CopyBytes, ReleaseBytes},
    {SNMP_SYNTAX_NSAPADDR, CopyNothing, ReleaseByClearing},
    {SNMP_SYNTAX_IPADDR, CopyIpAddress, ReleaseBytes},
    {SNMP_SYNTAX_NULL, CopyLowByte, ReleaseByClearing},
    {SNMP_SYNTAX_NOSUCHOBJECT, CopyLowByte, ReleaseByClearing},
    {SNMP_SYNTAX_NOSUCHINSTANCE, CopyLowByte, ReleaseByClearing},
    {SNMP_SYNTAX_ENDOFMIBVIEW, CopyLowByte, ReleaseByClearing},
    {SNMP_SYNTAX_OID, CopyOid, ReleaseOid},
};

// Rows pair by index with SyntaxTable. Inserting or moving a row in only one table would give a
// syntax another syntax's converter.
const ValueConverterRow ValueConverterTable[kSyntaxRows] = {
    {SNMP_SYNTAX_INT, Convert32, Convert32},
    {SNMP_SYNTAX_INT32, Convert32, Convert32},
    {SNMP_SYNTAX_UINT32, Convert32, Convert32},
    {SNMP_SYNTAX_CNTR32, Convert32, Convert32},
    {SNMP_SYNTAX_GAUGE32, Convert32, Convert32},
    {SNMP_SYNTAX_TIMETICKS, Convert32, Convert32},
    {SNMP_SYNTAX_CNTR64, Convert64, Convert64},
    {SNMP_SYNTAX_OCTETS, TextToAnsi, TextToWide},
    {SNMP_SYNTAX_BITS, TextToAnsi, TextToWide},
    {SNMP_SYNTAX_OPAQUE, TextToAnsi, TextToWide},
    {SNMP_SYNTAX_NSAPADDR, TextToAnsi, TextToWide},
    {SNMP_SYNTAX_IPADDR, TextToAnsi, TextToWide},
    {SNMP_SYNTAX_NULL, Convert32, Convert32},
    {SNMP_SYNTAX_NOSUCHOBJECT, Convert32, Convert32},
    {SNMP_SYNTAX_NOSUCHINSTANCE, Convert32, Convert32},
    {SNMP_SYNTAX_ENDOFMIBVIEW, Convert32, Convert32},
    {SNMP_SYNTAX_OID, OidToComponents, OidToComponents},
};

// This is a linear scan in which the first matching entry wins.
SHORT SyntaxToValueType(smiUINT32 syntax) {
  for (const TypeOf& entry : kValueTypes) {
    if (entry.syntax == syntax) return entry.type;
  }
  return SNMPVALUE_NULL;
}

bool HandOutValue(const smiVALUE& received, bool wide, SNMPVALUE& out) {
  const SyntaxRow* row = nullptr;
  const ValueConverterRow* converter = nullptr;
  // The first matching row is used. The two rows that the header gives as 0x02 have the same
  // functions, so it does not matter which one matches.
  for (std::size_t i = 0; i < kSyntaxRows; ++i) {
    if (SyntaxTable[i].syntax == received.syntax) {
      row = &SyntaxTable[i];
      converter = &ValueConverterTable[i];
      break;
    }
  }
  // The type is set before the copy step. A syntax with no row therefore still returns true with
  // SNMPVALUE_NULL, and its other fields are left untouched.
  out.type = SyntaxToValueType(received.syntax);
  if (!row) return true;  // a syntax not listed: its type only

  // The copy starts zeroed, so copy functions that return early still leave a valid empty value
  // for the converters and release functions.
  smiVALUE copy{};
  copy.syntax = received.syntax;
  if (!row->copy(received, copy)) {
    // A copy that fails clears the whole record, including the type set above.
    out = SNMPVALUE{};
    return false;
  }
  const bool converted = (wide ? converter->to_wide : converter->to_ansi)(copy, out);
  // The intermediate copy is released whatever the result, because each converter allocates its
  // own buffer for `out`.
  row->release(copy);
  if (!converted) ReleaseHandedOutValue(out);
  return converted;
}

void ReleaseHandedOutValue(SNMPVALUE& value) {
  // Only the types that carry a data buffer free it. The value and pointer are then cleared for
  // every type, so a second release finds type 0 and frees nothing.
  if (HasData(value.type)) SnmpUtilMemFree(value.data);
  value.type = 0;
  value.value.ullValue = 0;
  value.data = nullptr;
}

}  // namespace sorvald
