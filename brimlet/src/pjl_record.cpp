#include "pjl_record.h"

#include <cstring>

#include "brimlet/utilities.h"
#include "secret_wipe.h"

namespace brimlet {
namespace {

PjlCommandRecord* g_pBkPjlCmd = nullptr;
LONG g_service_id = 0;

// Clears the used part of the buffer and empties it (ClearPjlCmd).
void ClearSpool(PjlCommandRecord& record) {
  if (record.spool_data && record.spool_used > 0) std::memset(record.spool_data, 0, record.spool_used);
  record.spool_used = 0;
}

void FreeFaxBlock(FaxBlock& block) {
  kMemFree(reinterpret_cast<LPVOID*>(&block.lpData));
  block.used = 0;
  block.size = 0;
}

}  // namespace

PjlCommandRecord* CurrentPjlRecord() { return g_pBkPjlCmd; }

LONG NextServiceNo() { return ++g_service_id; }

BOOL InitPjlCmdWithBufferSize(LPCWSTR document_name, SpoolProc spool, HANDLE PrtDev, DWORD spool_size) {
  if (g_pBkPjlCmd) {
    // One job at a time: a second open keeps the job and only empties the buffer.
    ClearSpool(*g_pBkPjlCmd);
    return TRUE;
  }
  auto* record = new (std::nothrow) PjlCommandRecord;
  if (!record) return FALSE;
  std::u16string_view name = platform::WideView(document_name);
  if (name.empty()) name = u"non document name";
  name = name.substr(0, kDocumentNameChars);
  name.copy(record->document_name, name.size());

  record->spool_data = static_cast<BYTE*>(kMemAlloc(spool_size));
  if (!record->spool_data) {
    BkLog(u"    Error!!:Allocate memory Error!! size=%d\n", static_cast<LONG>(spool_size));
    delete record;
    return FALSE;
  }
  record->spool_size = spool_size;
  record->lpfnSpool = spool;
  record->PrtDev = PrtDev;
  g_pBkPjlCmd = record;
  return TRUE;
}

void SendSpool(std::span<const BYTE> bytes) {
  PjlCommandRecord* record = g_pBkPjlCmd;
  if (!record || !record->lpfnSpool) {
    BkLog(u"     //SendSpool End Error Spool pointer==nul\n");
    return;
  }
  if (bytes.empty()) {
    BkLog(u"     //SendSpool End Error Size=0\n");
    return;
  }
  record->lpfnSpool(record->PrtDev, const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
}

void FlushPjlCmd() {
  PjlCommandRecord* record = g_pBkPjlCmd;
  if (!record) {
    BkLog(u"//FlushPjlCmd End Error g_pBkPjlCmd==nul\n");
    return;
  }
  if (!record->lpfnSpool) {
    // Without a callback the bytes stay until an append overflows the buffer.
    BkLog(u"     //SendSpool End Error Spool pointer==nul\n");
    return;
  }
  if (record->spool_used == 0) {
    BkLog(u"     //SendSpool End Error Size=0\n");
    return;
  }
  SendSpool({record->spool_data, record->spool_used});
  ClearSpool(*record);
}

BOOL AppendPjlBytes(std::span<const BYTE> bytes) {
  PjlCommandRecord* record = g_pBkPjlCmd;
  if (!record) {
    BkLog(u"//out_binary End Error g_pBkPjlCmd==nul\n");
    return FALSE;
  }
  if (bytes.size() > record->spool_size - record->spool_used) {
    FlushPjlCmd();
    // Without a callback the flush kept the bytes; they give way to the new block.
    ClearSpool(*record);
    if (bytes.size() > record->spool_size) {
      SendSpool(bytes);
      return TRUE;
    }
  }
  if (!bytes.empty()) std::memcpy(record->spool_data + record->spool_used, bytes.data(), bytes.size());
  record->spool_used += static_cast<DWORD>(bytes.size());
  return TRUE;
}

BOOL AppendPjlText(std::u16string_view text) {
  std::string utf8 = platform::Utf16ToUtf8(text);
  return AppendPjlBytes({reinterpret_cast<const BYTE*>(utf8.data()), utf8.size()});
}

}  // namespace brimlet

using namespace brimlet;

extern "C" BOOL WINAPI InitPjlCmd(LPCWSTR document_name, SpoolProc spool, HANDLE PrtDev) {
  return InitPjlCmdWithBufferSize(document_name, spool, PrtDev, kDefaultSpoolBufferSize);
}

extern "C" void WINAPI EndPjlCmd() {
  PjlCommandRecord* record = g_pBkPjlCmd;
  if (!record) return;
  kMemFree(reinterpret_cast<LPVOID*>(&record->spool_data));
  FreeFaxBlock(record->fax_block);
  // The password of the job goes with the record; clear it before the memory is reused.
  WipeBytes(record->cUserPassword, sizeof(record->cUserPassword));
  WipeText(record->digest_password);
  delete record;
  g_pBkPjlCmd = nullptr;
}

extern "C" void WINAPI ClearPjlCmd() {
  if (!g_pBkPjlCmd) {
    BkLog(u"//ClearPjlCmd End Error g_pBkPjlCmd==nul\n");
    return;
  }
  ClearSpool(*g_pBkPjlCmd);
}

extern "C" BOOL WINAPI SetPjlFaxCmd(const BYTE* block, DWORD length) {
  PjlCommandRecord* record = g_pBkPjlCmd;
  if (!record) {
    BkLog(u"//SetPjlFaxCmd End Error g_pBkPjlCmd==nul\n");
    return FALSE;
  }
  if (!block && length > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FreeFaxBlock(record->fax_block);
  auto* copy = static_cast<BYTE*>(kMemAlloc(length));
  if (!copy) {
    BkLog(u"//SetPjlFaxCmd End Error kMemAlloc(%d)\n", static_cast<LONG>(length));
    return FALSE;
  }
  if (length > 0) std::memcpy(copy, block, length);
  record->fax_block = {length, length, copy};
  return TRUE;
}

extern "C" LONG WINAPI GetServiceNo() { return g_service_id; }

extern "C" BOOL WINAPI SetPjlCmdEnd() {
  if (!g_pBkPjlCmd) {
    BkLog(u"//SetPjlCmdEnd End Error g_pBkPjlCmd==nul\n");
    return FALSE;
  }
  // The end of the job, then the universal exit sequence with no line end after it.
  return OutText(u"@PJL EOJ\r\n\x1b%%-12345X");
}
