// DeviceCgis: one function a CGI, found by path in a table.
#include "device_cgis.h"

#include <algorithm>

#include "answer_xml.h"
#include "device_password.h"
#include "request_xml.h"

namespace devsim {
namespace {

struct CgiContext {
  const Fixture& fixture;
  const CgiRequest& request;
  const XmlElement& document;
  std::vector<std::string>& reading;
};

std::string Text(const XmlElement& element, std::string_view path) { return element.TextAt(path).value_or(""); }

// The login of the address-book and cover-page commands: USER_NAME and the
// date-keyed PASSWORD of `param`.
bool LogsIn(const CgiContext& context, const XmlElement* param) {
  const std::string user_name = param ? Text(*param, "USER_NAME") : "";
  context.reading.push_back("user: " + user_name);
  const auto encrypted = param ? param->TextAt("PASSWORD") : std::nullopt;
  if (!encrypted) {
    context.reading.push_back("password: missing");
    return false;
  }
  if (!context.request.date_key) {
    context.reading.push_back("password: no date key (the Date header does not read)");
    return false;
  }
  const auto password = DecryptDevicePassword(*encrypted, *context.request.date_key);
  if (!password) {
    context.reading.push_back("password: does not decrypt with the date key");
    return false;
  }
  const FixtureUser* user = context.fixture.FindUser(user_name);
  const bool matches = user && user->password == *password;
  context.reading.push_back(matches ? "password: matches" : "password: does not match");
  return matches;
}

std::string Result(std::string_view word) { return AnswerXml("RESPONSE").Element("RESULT", word).Finish(); }

std::string GetMachineSettings(CgiContext& context) {
  return AnswerXml("RESPONSE")
      .Element("RESULT", "SUCCESS")
      .Element("SECURITYPOLICY", std::to_string(context.fixture.security_policy))
      .Finish();
}

std::string GetUserList(CgiContext& context) {
  if (context.fixture.network_mode) return Result("FAIL_IS_NETWORK_MODE");
  AnswerXml answer("RESPONSE");
  answer.Element("RESULT", "SUCCESS").Element("COUNT", std::to_string(context.fixture.users.size()));
  for (const auto& user : context.fixture.users) {
    answer.Begin("USER")
        .Element("DISPLAYNAME", user.display_name)
        .Element("USERNAME", user.name)
        .Element("USERGROUP", user.group)
        .End();
  }
  return answer.Finish();
}

std::string Authenticate(CgiContext& context) {
  return Result(LogsIn(context, context.document.Child("PARAM")) ? "SUCCESS" : "FAIL_AUTHENTICATE");
}

std::string GetUserInfo(CgiContext& context) {
  if (context.fixture.network_mode) return Result("FAIL_IS_NETWORK_MODE");
  const std::string name = Text(context.document, "PARAM/USERNAME");
  context.reading.push_back("user: " + name);
  const FixtureUser* user = context.fixture.FindUser(name);
  if (!user) return Result("FAIL_NO_USER");
  return AnswerXml("RESPONSE").Element("RESULT", "SUCCESS").Element("DISPLAYNAME", user->display_name).Finish();
}

// Whether a record of `book` (and `owner`) is in the books asked for.
bool InBooks(const std::string& book, const std::string& owner, const std::string& user, bool personal, bool shared,
             std::string_view personal_word) {
  return (shared && book == "shared") || (personal && book == personal_word && owner == user);
}

std::string GetAddressBookList(CgiContext& context) {
  const XmlElement* param = context.document.Child("PARAM");
  if (!LogsIn(context, param)) return Result("FAIL_AUTHENTICATE");
  const std::string user = Text(*param, "USER_NAME");
  const bool personal = Text(*param, "GETPRIVATEADDRESS") == "1";
  const bool shared = Text(*param, "GETSHAREDADDRESS") == "1";
  context.reading.push_back(std::string("books:") + (personal ? " personal" : "") + (shared ? " shared" : ""));

  std::vector<const FixtureAddress*> addresses;
  for (const auto& address : context.fixture.addresses) {
    if (InBooks(address.book, address.owner, user, personal, shared, "personal")) addresses.push_back(&address);
  }
  std::vector<const FixtureGroup*> groups;
  for (const auto& group : context.fixture.groups) {
    if (InBooks(group.book, group.owner, user, personal, shared, "personal")) groups.push_back(&group);
  }
  AnswerXml answer("RESPONSE");
  answer.Element("RESULT", "SUCCESS").Element("COUNT", std::to_string(addresses.size()));
  for (const auto* a : addresses) {
    answer.Begin("ADDRESS")
        .Element("ID", a->id)
        .Element("COMP", a->comp)
        .Element("COMPKANA", a->comp_kana)
        .Element("NAME", a->name)
        .Element("NAMEKANA", a->name_kana)
        .Element("FAX", a->fax)
        .Element("MAIL", a->mail)
        .End();
  }
  answer.Element("GRPCOUNT", std::to_string(groups.size()));
  for (const auto* g : groups) {
    answer.Begin("GROUP")
        .Element("NAME", g->name)
        .Element("FAXID", g->fax_id)
        .Element("MAILTOID", g->mail_to_id)
        .Element("MAILCCID", g->mail_cc_id)
        .Element("MAILBCCID", g->mail_bcc_id)
        .End();
  }
  return answer.Finish();
}

std::string CoverPageCode(std::string_view code) { return AnswerXml("RESPONSE").Element("CODE", code).Finish(); }

std::string UploadCommand(CgiContext& context) {
  const XmlElement& job = context.document;
  context.reading.push_back("type: " + Text(job, "TYPE"));
  if (Text(job, "TYPE") != "COVERPAGE") return CoverPageCode("400");
  const XmlElement* param = job.Child("PARAM");
  if (!LogsIn(context, param)) return CoverPageCode("401");
  const std::string user = Text(*param, "USER_NAME");
  const bool personal = Text(*param, "GETPRIVATECOVERPAGE") == "1";
  const bool shared = Text(*param, "GETSHAREDCOVERPAGE") == "1";
  AnswerXml answer("RESPONSE");
  answer.Element("CODE", "600");
  for (const auto& page : context.fixture.cover_pages) {
    if (!InBooks(page.book, page.owner, user, personal, shared, "private")) continue;
    answer.Begin("COVERPAGE").Element("COVERPAGEID", page.id).Element("NAME", page.name).End();
  }
  return answer.Finish();
}

struct CgiRow {
  std::string_view path;
  std::string_view root;     // the request document's root element
  std::string_view command;  // the COMMAND child's text
  std::string (*answer)(CgiContext&);
};

constexpr CgiRow kCgis[] = {
    {"/cgi-bin/GetMachineSettings.cgi", "REQUEST", "GETMACHINESETTINGS", GetMachineSettings},
    {"/cgi-bin/GetUserList.cgi", "REQUEST", "GETUSERLIST", GetUserList},
    {"/cgi-bin/Authenticate.cgi", "REQUEST", "AUTHENTICATE", Authenticate},
    {"/cgi-bin/GetUserInfo.cgi", "REQUEST", "GETUSERINFO", GetUserInfo},
    {"/cgi-bin/GetAddressBookList.cgi", "REQUEST", "GETADDRESSBOOKENTRIES", GetAddressBookList},
    {"/UPCMD.CGI", "JOB", "LIST", UploadCommand},
    {"/pcapp", "REQUEST", "GETTRANSMITRESULT", nullptr},
};

const CgiRow* FindCgi(std::string_view path) {
  for (const auto& row : kCgis) {
    if (row.path == path) return &row;
  }
  return nullptr;
}

}  // namespace

bool DeviceCgis::Knows(std::string_view path) { return FindCgi(path) != nullptr; }

CgiAnswer DeviceCgis::Answer(const Fixture& fixture, const CgiRequest& request, std::vector<std::string>& reading) {
  const CgiRow* row = FindCgi(request.path);
  if (!row) return {404, "text/plain", "no such CGI\n"};
  std::string error;
  const auto document = ParseRequestXml(request.xml, error);
  if (!document) {
    reading.push_back("xml: not well-formed: " + error);
    return {400, "text/plain", "the request is not well-formed XML\n"};
  }
  const std::string command = Text(*document, "COMMAND");
  reading.push_back("xml: " + document->name);
  reading.push_back("command: " + command);
  if (document->name != row->root || command != row->command) {
    return {200, "text/xml", row->root == "JOB" ? CoverPageCode("400") : Result("FAIL_INVALID_COMMAND")};
  }

  CgiContext context{fixture, request, *document, reading};
  if (row->answer) return {200, "text/xml", row->answer(context)};

  // GETTRANSMITRESULT: the service number's next result word.
  const std::string service = Text(*document, "PARAM/SERVICENO");
  reading.push_back("service: " + service + ", sender: " + Text(*document, "PARAM/SENDERIP") +
                    ", item: " + Text(*document, "PARAM/FAXITEM"));
  const auto found = std::find_if(fixture.transmissions.begin(), fixture.transmissions.end(),
                                  [&](const FixtureTransmission& t) { return t.service_no == service; });
  if (found == fixture.transmissions.end() || found->results.empty()) return {200, "text/xml", Result("FAIL_NO_JOB")};
  std::size_t poll = 0;
  {
    std::lock_guard hold(lock_);
    poll = polls_[service]++;
  }
  return {200, "text/xml", Result(found->results[std::min(poll, found->results.size() - 1)])};
}

}  // namespace devsim
