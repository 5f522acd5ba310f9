// CUserAuthenHttpXml: one conversation with one device about its users and
// logins. It binds the device-command library through its operation table,
// keeps one command document and one connection to the device address, and
// posts each command to its CGI, reading the answer back into the document.
//
//   GETMACHINESETTINGS  /cgi-bin/GetMachineSettings.cgi  RESULT, SECURITYPOLICY
//   GETUSERLIST         /cgi-bin/GetUserList.cgi         RESULT, COUNT, USER{DISPLAYNAME, USERNAME, USERGROUP}
//   AUTHENTICATE        /cgi-bin/Authenticate.cgi        PARAM{USER_NAME, PASSWORD (encrypted)} -> RESULT
//   GETUSERINFO         /cgi-bin/GetUserInfo.cgi         PARAM{USERNAME} -> RESULT, DISPLAYNAME
//
// The object lives on the stack of the operation that needs it and is used
// by that thread only; each command blocks it for one post.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "classlib/object.h"
#include "pellamy/pellamy.h"
#include "trennic/httpxmlapi.h"

// The tag indexes of the document's tag-name table.
enum UserAuthTag : int {
  kTagRequest = 0,
  kTagResponse,
  kTagResult,
  kTagSecurityPolicy,
  kTagCount,
  kTagCode,
  kTagCommand,
  kTagType,
  kTagParam,
  kTagUser_Name,
  kTagPassword,
  kTagDetails,
  kTagUser,
  kTagUserId,
  kTagDisplayName,
  kTagUserName,
  kTagUserGroup,
};

// The tag names in index order, ended by a null entry.
extern const LPCSTR UserAuthTagNames[18];

class CUserAuthenHttpXml : public CObject {
  DECLARE_DYNAMIC(CUserAuthenHttpXml)

 public:
  // Binds the library and opens the connection to `address`; a failure
  // sets the set-up failure flag and the last error (AUTHERR_PARAMETER when
  // the library does not bind, AUTHERR_COMMUNICATION when no document or
  // connection is made).
  explicit CUserAuthenHttpXml(std::u16string_view address);
  ~CUserAuthenHttpXml() override;
  CUserAuthenHttpXml(const CUserAuthenHttpXml&) = delete;
  CUserAuthenHttpXml& operator=(const CUserAuthenHttpXml&) = delete;

  bool failed() const { return m_bSetupFailed != 0; }
  bool network_mode() const { return m_bNetworkMode != 0; }

  // The set-up steps, as the construction runs them.
  BOOL BindHttpXml();
  BOOL OpenConnection(std::u16string_view address);

  BOOL XMLCMD_GetMachineSettings(WORD port, BOOL ssl, int& policy);
  BOOL XMLCMD_GetUserListNum(WORD port, BOOL ssl, int& count);
  // Reads the users of the last GETUSERLIST answer into `users`, at most
  // users.size() of them and never more than the answer holds; TRUE when
  // exactly COUNT were read.
  BOOL XMLCMD_GetUserList(std::span<USERINFOW> users);
  // The USER elements of the last answer: the most records a list read
  // from it can fill.
  std::size_t UsersInAnswer();
  BOOL XMLCMD_Authenticate(WORD port, BOOL ssl, std::u16string_view user_name, std::u16string_view password);
  // `display_name` is a buffer of 68 UTF-16 units.
  BOOL XMLCMD_GetUserInfo(WORD port, BOOL ssl, std::u16string_view user_name, std::span<WCHAR, 68> display_name);

  std::u16string GetTagText(int tag);
  std::u16string GetNodeText(HXMLNODE node);
  BOOL IsResult(std::u16string_view word);

 private:
  // Builds the request (a PARAM block when `params` is given), posts it and
  // leaves the answer in the document; FALSE with AUTHERR_COMMUNICATION when
  // the post fails.
  struct Param {
    int tag;
    std::string text;
    bool encrypt;
  };
  BOOL Post(WORD port, BOOL ssl, const char* command, const char* path, std::span<const Param> params);
  void Release();

  int m_bSetupFailed = 0;
  int m_bNetworkMode = 0;
  HMODULE m_hTrennic = nullptr;
  HTTPXMLAPI m_api{};
  HQELCMD m_hCmd = nullptr;
  HQELNET m_hNet = nullptr;
};
