// SnmpStartup, SnmpCleanup, SnmpSetTranslateMode and SnmpGetLastError.
#include <vector>

#include "platform/snmp/winsnmp.h"
#include "winsnmp_application.h"

using namespace platform::snmp::internal;

extern "C" {

SNMPAPI_STATUS WINAPI SnmpStartup(smiLPUINT32 nMajorVersion, smiLPUINT32 nMinorVersion, smiLPUINT32 nLevel,
                                  smiLPUINT32 nTranslateMode, smiLPUINT32 nRetransmitMode) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  ++app.start_ups;
  if (nMajorVersion) *nMajorVersion = 2;
  if (nMinorVersion) *nMinorVersion = 0;
  if (nLevel) *nLevel = SNMPAPI_V2_SUPPORT;
  if (nTranslateMode) *nTranslateMode = app.translate_mode;
  if (nRetransmitMode) *nRetransmitMode = SNMPAPI_ON;
  return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpCleanup() {
  Application& app = TheApplication();
  std::vector<std::unique_ptr<Transport>> closed;
  {
    std::lock_guard lock(app.mutex);
    if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
    if (--app.start_ups == 0) {
      while (!app.sessions.empty()) closed.push_back(app.RemoveSession(app.sessions.begin()->first));
      app.translate_mode = SNMPAPI_TRANSLATED;
    }
  }
  // The sessions' threads stop here, outside the lock.
  closed.clear();
  return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpSetTranslateMode(smiUINT32 nTranslateMode) {
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  if (app.start_ups == 0) return app.Fail(0, SNMPAPI_NOT_INITIALIZED);
  if (nTranslateMode != SNMPAPI_TRANSLATED && nTranslateMode != SNMPAPI_UNTRANSLATED_V1 &&
      nTranslateMode != SNMPAPI_UNTRANSLATED_V2) {
    return app.Fail(0, SNMPAPI_MODE_INVALID);
  }
  app.translate_mode = nTranslateMode;
  return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS WINAPI SnmpGetLastError(HSNMP_SESSION session) {
  if (!session) return ThreadError();
  Application& app = TheApplication();
  std::lock_guard lock(app.mutex);
  auto it = app.sessions.find(IdOf(session));
  return it == app.sessions.end() ? SNMPAPI_SESSION_INVALID : it->second.last_error;
}

}  // extern "C"
