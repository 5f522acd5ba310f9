// CXmlAddrTbl: the device's personal and shared address books and their
// group lists, asked through "/cgi-bin/GetAddressBookList.cgi".
//
// Results are the codes of dorvisk::AddressResult: 0 success; 1 the device
// refused the user; 2, 3 and 4 other refusals; 5 the answer holds no list; 6
// no answer (and a device-command library that cannot be bound, or a device
// address that is not a dotted IPv4 address, for which no request is sent).
#pragma once

#include "dorvisk/address_item.h"
#include "dorvisk/xml_base.h"

class CXmlAddrTbl : public CXmlBase {
  DECLARE_DYNAMIC(CXmlAddrTbl)

 public:
  using ProgressStep = void (*)(HWND window);

  // The step called, with `window`, after each record read; null: none.
  void SetProgressStep(ProgressStep step, HWND window) {
    m_pfnProgressStep = step;
    m_hProgressWindow = window;
  }

  // GetData empties `list` and reads one address book into it (kind 0
  // personal, 1 shared).
  int GetData(LPCSTR user, LPCSTR password, int kind, CAIList& list);
  // GetDataGroupList appends the shared groups to `shared`, then the
  // personal groups to `personal`, in two requests on one connection. 0 when
  // the personal read succeeded, or when it failed and the shared read
  // succeeded; otherwise the personal read's code.
  int GetDataGroupList(LPCSTR user, LPCSTR password, CAIList& personal, CAIList& shared);

 private:
  // The request of one address book or group list: GETPRIVATEADDRESS and
  // GETSHAREDADDRESS say which.
  void BuildAddressRequest(LPCSTR user, LPCSTR password, bool personal, bool shared);
  int ReadAddressList(CAIList& list);
  int ReadGroupList(CAIList& list);
  // Sends the built request and reads its groups; 6 when the post fails.
  int SendGroupRequest(CAIList& list);
  void Step() const;

  ProgressStep m_pfnProgressStep = nullptr;
  HWND m_hProgressWindow = nullptr;
};
