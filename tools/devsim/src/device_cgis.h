// DeviceCgis: the device's answers to the CGIs the system calls, computed
// from the fixture and the request as devsim's own parsers read it.
//
//   path                               command word           answer elements
//   /cgi-bin/GetMachineSettings.cgi    GETMACHINESETTINGS     RESULT, SECURITYPOLICY
//   /cgi-bin/GetUserList.cgi           GETUSERLIST            RESULT, COUNT, USER{DISPLAYNAME, USERNAME, USERGROUP}*
//   /cgi-bin/Authenticate.cgi          AUTHENTICATE           RESULT
//   /cgi-bin/GetUserInfo.cgi           GETUSERINFO            RESULT, DISPLAYNAME
//   /cgi-bin/GetAddressBookList.cgi    GETADDRESSBOOKENTRIES  RESULT, COUNT, ADDRESS{ID, COMP, COMPKANA, NAME,
//                                                             NAMEKANA, FAX, MAIL}*, GRPCOUNT, GROUP{NAME, FAXID,
//                                                             MAILTOID, MAILCCID, MAILBCCID}*
//   /UPCMD.CGI (multipart, "datafile") JOB: LIST, COVERPAGE    CODE, COVERPAGE{COVERPAGEID, NAME}*
//   /pcapp                             GETTRANSMITRESULT      RESULT
//
// Every answer is a RESPONSE document. Result words: SUCCESS; FAIL_AUTHENTICATE
// (an unknown user or a wrong password, decrypted with the key of the Date
// header); FAIL_IS_NETWORK_MODE (GETUSERLIST and GETUSERINFO in network
// mode); FAIL_NO_USER (GETUSERINFO of an unknown user); FAIL_NO_JOB (a
// service number without a [transmission]); FAIL_INVALID_COMMAND (another
// command word for the path). The cover-page CODE is 600 for success, 401
// for a failed login and 400 for another command. A document that is not
// well-formed XML gets status 400.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.h"

namespace devsim {

struct CgiRequest {
  std::string path;
  std::optional<std::string> date_key;  // from the Date header; nullopt when it has none that reads
  std::string xml;                      // the request document
};

struct CgiAnswer {
  int status = 200;
  std::string content_type = "text/xml";
  std::string body;
};

class DeviceCgis {
 public:
  // True for the paths above.
  static bool Knows(std::string_view path);

  // Answer computes the device's answer; `reading` gets a line for each
  // thing devsim read from the request ("command: AUTHENTICATE",
  // "password: matches", ...), never a password.
  CgiAnswer Answer(const Fixture& fixture, const CgiRequest& request, std::vector<std::string>& reading);

 private:
  std::mutex lock_;
  std::map<std::string, std::size_t> polls_;  // GETTRANSMITRESULT requests so far, by service number
};

}  // namespace devsim
