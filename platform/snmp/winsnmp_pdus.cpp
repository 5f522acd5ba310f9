// Variable-binding lists and PDUs: SnmpCreateVbl, SnmpFreeVbl, SnmpCountVbl,
// SnmpGetVb, SnmpCreatePdu, SnmpGetPduData, SnmpFreePdu.
#include "platform/snmp/winsnmp.h"
#include "winsnmp_application.h"

using namespace platform::snmp::internal;
namespace snmp = platform::snmp;

extern "C" {

HSNMP_VBL WINAPI SnmpCreateVbl(HSNMP_SESSION session, smiLPCOID name, smiLPCVALUE value) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  const HandleId id = IdOf(session);
  if (app.start_ups == 0) return (app.Fail(0, SNMPAPI_NOT_INITIALIZED), nullptr);
  if (!app.sessions.contains(id)) return (app.Fail(0, SNMPAPI_SESSION_INVALID), nullptr);
  VblObject vbl;
  vbl.session = id;
  // Without a name the list is empty; SnmpCountVbl then reports it as NOOP.
  if (name) {
    if ((name->len != 0 && !name->ptr) || !snmp::IsEncodableOid(std::span(name->ptr, name->len))) {
      return (app.Fail(id, SNMPAPI_OID_INVALID), nullptr);
    }
    // Without a value the binding carries a Null value.
    snmp::VarBind binding{OidFromDescriptor(*name), snmp::Value::Empty(snmp::kSyntaxNull)};
    if (value) {
      smiUINT32 error = 0;
      auto converted = ValueFromDescriptor(*value, error);
      // The error comes from ValueFromDescriptor: invalid syntax, OID or size.
      if (!converted) return (app.Fail(id, error), nullptr);
      binding.value = std::move(*converted);
    }
    vbl.bindings.push_back(std::move(binding));
  }
  const HandleId handle = app.NewHandle();
  app.vbls.emplace(handle, std::move(vbl));
  return HandleOf<HSNMP_VBL>(handle);
}

SNMPAPI_STATUS WINAPI SnmpFreeVbl(HSNMP_VBL vbl) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  // erase returns how many entries it removed; 0 means the handle named no list.
  if (app.vbls.erase(IdOf(vbl)) == 0) return app.Fail(0, SNMPAPI_VBL_INVALID);
  return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpCountVbl(HSNMP_VBL vbl) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  auto it = app.vbls.find(IdOf(vbl));
  if (it == app.vbls.end()) return app.Fail(0, SNMPAPI_VBL_INVALID);
  // An empty list is reported as a NOOP failure, not as a count of 0.
  if (it->second.bindings.empty()) return app.Fail(it->second.session, SNMPAPI_NOOP);
  return static_cast<SNMPAPI_STATUS>(it->second.bindings.size());
}

SNMPAPI_STATUS WINAPI SnmpGetVb(HSNMP_VBL vbl, smiUINT32 index, smiLPOID name, smiLPVALUE value) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  auto it = app.vbls.find(IdOf(vbl));
  if (it == app.vbls.end()) return app.Fail(0, SNMPAPI_VBL_INVALID);
  const auto& bindings = it->second.bindings;
  // The index is one-based: with 3 bindings, 1 to 3 are valid and 0 or 4 fail.
  if (index < 1 || index > bindings.size()) return app.Fail(it->second.session, SNMPAPI_INDEX_INVALID);
  const snmp::VarBind& binding = bindings[index - 1];
  smiOID name_out{};
  smiVALUE value_out{};
  // Both are built in locals first, so the caller's outputs are written only when both copies
  // succeed.
  if ((name && !OidToDescriptor(binding.name, name_out)) || (value && !ValueToDescriptor(binding.value, value_out))) {
    // The locals start zeroed, so any pointer never filled is null when it is freed.
    FreeDescriptor(name_out.ptr);
    FreeDescriptor(value_out.value.string.ptr);
    return app.Fail(it->second.session, SNMPAPI_ALLOC_ERROR);
  }
  if (name) *name = name_out;
  if (value) *value = value_out;
  return SNMPAPI_SUCCESS;
}

HSNMP_PDU WINAPI SnmpCreatePdu(HSNMP_SESSION session, smiINT PDU_type, smiINT32 request_id, smiINT error_status,
                               smiINT error_index, HSNMP_VBL varbindlist) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  const HandleId id = IdOf(session);
  if (app.start_ups == 0) return (app.Fail(0, SNMPAPI_NOT_INITIALIZED), nullptr);
  if (!app.sessions.contains(id)) return (app.Fail(0, SNMPAPI_SESSION_INVALID), nullptr);
  // Only Get, GetNext and Response PDUs can be made.
  if (PDU_type != SNMP_PDU_GET && PDU_type != SNMP_PDU_GETNEXT && PDU_type != SNMP_PDU_RESPONSE) {
    return (app.Fail(id, SNMPAPI_PDU_INVALID), nullptr);
  }
  PduObject pdu;
  pdu.session = id;
  pdu.pdu.type = static_cast<std::uint8_t>(PDU_type);
  pdu.pdu.request_id = request_id;
  pdu.pdu.error_status = error_status;
  pdu.pdu.error_index = error_index;
  if (varbindlist) {
    auto it = app.vbls.find(IdOf(varbindlist));
    // The list must belong to the same session as the PDU.
    if (it == app.vbls.end() || it->second.session != id) return (app.Fail(id, SNMPAPI_VBL_INVALID), nullptr);
    // The bindings are copied, so later freeing the list leaves the PDU as it was.
    pdu.pdu.bindings = it->second.bindings;
  }
  const HandleId handle = app.NewHandle();
  app.pdus.emplace(handle, std::move(pdu));
  return HandleOf<HSNMP_PDU>(handle);
}

SNMPAPI_STATUS WINAPI SnmpGetPduData(HSNMP_PDU PDU, smiLPINT PDU_type, smiLPINT32 request_id, smiLPINT error_status,
                                     smiLPINT error_index, LPHSNMP_VBL varbindlist) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  auto it = app.pdus.find(IdOf(PDU));
  if (it == app.pdus.end()) return app.Fail(0, SNMPAPI_PDU_INVALID);
  const snmp::Pdu& pdu = it->second.pdu;
  // Each output is optional; null pointers are skipped.
  if (PDU_type) *PDU_type = pdu.type;
  if (request_id) *request_id = pdu.request_id;
  if (error_status) *error_status = pdu.error_status;
  if (error_index) *error_index = pdu.error_index;
  if (varbindlist) {
    // Each call makes a new list holding a copy of the bindings; the caller frees it with
    // SnmpFreeVbl.
    const HandleId handle = app.NewHandle();
    // The list is tied to the PDU's session, so RemoveSession erases it along with that session.
    app.vbls.emplace(handle, VblObject{it->second.session, pdu.bindings});
    *varbindlist = HandleOf<HSNMP_VBL>(handle);
  }
  return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpFreePdu(HSNMP_PDU PDU) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  if (app.pdus.erase(IdOf(PDU)) == 0) return app.Fail(0, SNMPAPI_PDU_INVALID);
  return SNMPAPI_SUCCESS;
}

}  // extern "C"
