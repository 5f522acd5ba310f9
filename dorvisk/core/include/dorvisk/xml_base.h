// CXmlBase: what the send dialog's device commands share. It binds the
// device-command library (Trennic) through its operation table, opens one
// request (a command document and a connection to the device), posts it and
// reads the answer's tree, and closes the request again.
//
// A command object is used by one thread. Every handle it gets from the
// library is deleted before the library is freed (the destructor does both).
#pragma once

#include <string>

#include "classlib/object.h"
#include "platform/base/types.h"
#include "trennic/httpxmlapi.h"

class CXmlBase : public CObject {
  DECLARE_DYNAMIC(CXmlBase)

 public:
  CXmlBase();
  ~CXmlBase() override;

  // Bind loads Trennic.dll from Brimlet's folder and fills the table with
  // GetHTTPXML. A missing library, a missing export or a refused table is a
  // failure (FALSE), and the library is freed again. TRUE at once when bound.
  BOOL Bind();
  // Unbind closes a request still open and frees the library.
  void Unbind();
  BOOL IsBound() const { return m_hTrennic != nullptr; }

  // Open makes the command document and the connection for one request.
  // FALSE, with nothing made, unless the device address is a dotted IPv4
  // address (so no request ever goes to a host name or to no address), the
  // library is bound and both objects can be made.
  BOOL Open();
  // SendCmd posts the document to `path` over plain HTTP without
  // credentials; TRUE when an answer of status 200 was parsed into the
  // document.
  BOOL SendCmd(LPCSTR path);
  // CloseRequest deletes the connection, then the document.
  void CloseRequest();

  // GetResultCode reads the answer's RESULT word: 0 for the word SUCCESS
  // and for no RESULT element or one without text; 1 FAIL_AUTHENTICATE,
  // 2 FAIL_ADDRESSBOOK_BUSY, 3 FAIL_MACHINE_BUSY (known by their start, in
  // that order); 4 for any other word.
  int GetResultCode();

  void SetAddress(std::u16string address) { m_strAddress = std::move(address); }
  void SetPort(WORD port) { m_wPort = port; }
  const std::u16string& GetAddress() const { return m_strAddress; }
  WORD GetPort() const { return m_wPort; }

 protected:
  // The node's text as a wide string of at most 1023 characters; empty for
  // a null node, no text, or text that is not valid in the ANSI code page.
  std::u16string NodeWideText(HXMLNODE node) const;
  // The node's text as a decimal number (the library's reading).
  bool NodeInt(HXMLNODE node, int& value) const;

  HMODULE m_hTrennic = nullptr;
  HTTPXMLAPI m_api{};
  HQELCMD m_hCmd = nullptr;
  HQELNET m_hNet = nullptr;
  // No address until the caller gives one: a device address nobody gave
  // must not turn into a request to some machine.
  std::u16string m_strAddress;
  WORD m_wPort = 80;
};

// At most this many characters of a device text are kept.
inline constexpr std::size_t kDeviceTextMaxChars = 1023;

// `text` without its blanks (spaces) is empty.
bool IsBlankText(std::u16string_view text);
