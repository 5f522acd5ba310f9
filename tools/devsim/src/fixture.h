// Fixture: what the simulated device knows and how its CGIs answer, read
// from a text file a test writes. The web side reads the file again for
// every request, so a test may change it while devsim runs (write it to
// another name and rename it over the old one).
//
// The file: sections in brackets, one "key = value" a line. Blank lines and
// lines starting with "#" or ";" are ignored. A value is the rest of the
// line without the blanks around it; a value in double quotes keeps its
// blanks and takes the escapes \\ \" \n \r \t and \xHH. Every key of a
// section is optional (default: empty, or as given); an unknown section or
// key, a key given twice in a section, or a bad value is an error with its
// line number. The [device] section may appear once; the others once per
// record, in the order the device lists them.
//
//   [device]
//   security_policy = 2        SECURITYPOLICY of GETMACHINESETTINGS (0)
//   network_mode = 1           1: GETUSERLIST and GETUSERINFO answer FAIL_IS_NETWORK_MODE (0)
//   sys_descr = Norvane MF-7350 the SNMP agent's sysDescr (empty)
//   snmp_community = tarnox    the one community the SNMP agent answers (tarnox)
//
//   [user]                     a device user, also the login of the address
//   name = alice               book and cover-page commands
//   password = secret
//   display_name = Alice Liddell
//   group = Sales
//
//   [address]                  an address-book entry
//   book = personal            personal (of `owner`) or shared (shared)
//   owner = alice
//   id = 1                     and, one a line, comp, comp_kana, name, name_kana,
//                              fax and mail: ID, COMP, COMPKANA, NAME, NAMEKANA, FAX, MAIL
//
//   [group]                    a group of an address book: book and owner as
//                              above, name, fax_id, mail_to_id, mail_cc_id, mail_bcc_id
//
//   [coverpage]                a cover page
//   book = shared              shared or private (of `owner`)
//   owner = alice
//   id = 3
//   name = Standard
//
//   [transmission]             the answers to GETTRANSMITRESULT for one job:
//   service_no = 0001          one word a request, the last one repeating
//   results = WAIT, WAIT, SUCCESS
//
//   [cgi /cgi-bin/GetUserList.cgi]   how one path answers instead of the device
//   status = 404               the HTTP status, instead of the device's
//   content_type = text/html   the Content-Type, instead of the device's
//   body = "<html>\r\n"        the whole body, instead of the device's answer
//   fault = drip               silent: read the request, answer nothing
//                              drip: the answer a byte every drip_interval_ms
//                              close: close after close_after_bytes of the answer
//                              oversized: an answer of oversized_bytes bytes
//   drip_interval_ms = 1000    (1000)
//   close_after_bytes = 20     (0)
//   oversized_bytes = 100000000 (0)
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

// The largest fixture file read.
inline constexpr std::size_t kMaxFixtureBytes = 4 * 1024 * 1024;

struct FixtureUser {
  std::string name, password, display_name, group;
};

struct FixtureAddress {
  std::string book, owner;
  std::string id, comp, comp_kana, name, name_kana, fax, mail;
};

struct FixtureGroup {
  std::string book, owner;
  std::string name, fax_id, mail_to_id, mail_cc_id, mail_bcc_id;
};

struct FixtureCoverPage {
  std::string book, owner, id, name;
};

struct FixtureTransmission {
  std::string service_no;
  std::vector<std::string> results;
};

enum class AnswerFault { kNone, kSilent, kDrip, kClose, kOversized };

struct FixtureCgi {
  std::string path;
  std::optional<int> status;                // replaces the device's
  std::optional<std::string> content_type;  // replaces the device's
  std::optional<std::string> body;          // replaces the device's answer
  AnswerFault fault = AnswerFault::kNone;
  std::uint32_t drip_interval_ms = 1000;
  std::size_t close_after_bytes = 0;
  std::size_t oversized_bytes = 0;
};

struct Fixture {
  int security_policy = 0;
  bool network_mode = false;
  std::string sys_descr;
  std::string snmp_community = "tarnox";
  std::vector<FixtureUser> users;
  std::vector<FixtureAddress> addresses;
  std::vector<FixtureGroup> groups;
  std::vector<FixtureCoverPage> cover_pages;
  std::vector<FixtureTransmission> transmissions;
  std::vector<FixtureCgi> cgis;

  const FixtureUser* FindUser(std::string_view name) const;
  // The [cgi] section of `path`; null when the device answers it itself.
  const FixtureCgi* FindCgi(std::string_view path) const;
};

// ParseFixture reads the text of a fixture file; nullopt with `error`
// ("line 7: ...") when it is not one.
std::optional<Fixture> ParseFixture(std::string_view text, std::string& error);

// LoadFixture reads and parses the file (at most kMaxFixtureBytes).
std::optional<Fixture> LoadFixture(const std::filesystem::path& path, std::string& error);

}  // namespace devsim
