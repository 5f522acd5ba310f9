// The cover-page request against devsim: its multipart body read back by
// Python's email package, the reading of each kind of answer, and the list
// the send dialog offers from the shared and private books.
#include <gtest/gtest.h>

#include <string>

#include "device_test_fixture.h"
#include "dorvisk/device_data.h"
#include "dorvisk/xml_cover_page.h"
#include "run_program.h"

namespace dorvisk::testing {
namespace {

// devsim's user record; kUser and kPassword log in as this user.
constexpr char kLogin[] = "[user]\nname = alice\npassword = secret\n";

// Builds count [coverpage] sections owned by alice with IDs first to first+count-1, each named
// after its book and ID; CoverPages("shared", 3, 1) gives one page, ID 3, named "shared 3".
std::string CoverPages(const char* book, int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    text += std::string("[coverpage]\nbook = ") + book + "\nowner = alice\nid = " + std::to_string(i) +
            "\nname = " + book + " " + std::to_string(i) + "\n";
  }
  return text;
}

// Prints each part's form name and content type, then, for the XML part,
// every element with its text (the password only as whether it is in the
// clear); "defects" counts what the parser found wrong.
constexpr char kParser[] = R"(
import sys
import xml.etree.ElementTree as tree
from email import policy
from email.parser import BytesParser
raw = open(sys.argv[1], 'rb').read()
head, body = raw.split(b'\r\n\r\n', 1)
ctype = [l.split(b':', 1)[1].strip() for l in head.split(b'\r\n') if l.lower().startswith(b'content-type:')][0]
message = BytesParser(policy=policy.HTTP).parsebytes(b'Content-Type: ' + ctype + b'\r\n\r\n' + body)
print('defects', len(message.defects), message.is_multipart())
for part in message.iter_parts():
    name = part.get_param('name', header='content-disposition')
    payload = part.get_payload(decode=True)
    print(name, part.get_content_type(), len(part.defects))
    if name == 'datafile':
        for element in tree.fromstring(payload).iter():
            text = (element.text or '').strip()
            if element.tag == 'PASSWORD':
                text = 'clear' if text == 'secret' else 'encrypted'
            print(' ', element.tag, text)
    else:
        print(' ', payload.decode())
)";

class CoverPageDevice : public DeviceTest {
 protected:
  // Points a command at devsim on the loopback address and its own port.
  void Aim(CXmlBase& command) {
    command.SetAddress(u"127.0.0.1");
    command.SetPort(port());
  }
};

TEST_F(CoverPageDevice, TheRequestIsAFormWithVersionAndTheXmlAsDatafile) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(std::string(kLogin) + CoverPages("shared", 3, 1)));
  CXmlCoverPage command;
  Aim(command);
  CoverPageArray records;
  // The third argument 1 asks for the shared book only: the request carries GETSHAREDCOVERPAGE 1
  // and GETPRIVATECOVERPAGE 0.
  ASSERT_TRUE(command.GetData(kUser, kPassword, 1, records));
  ASSERT_EQ(Requests(), 1);
  // devsim finds the password matching, although the XML part does not carry it as the clear text.
  EXPECT_NE(Reading(1).find("password: matches"), std::string::npos) << Reading(1);
  EXPECT_NE(RequestText(1).find("POST /UPCMD.CGI "), std::string::npos);

  // Runs the Python parser on the raw request devsim kept; it splits off the headers at the first
  // blank line and reparses the body under the request's Content-Type.
  const auto parsed = platform::testing::RunProgram(
      {DORVISK_TEST_PYTHON, "-c", kParser, (Request(1) / "request.http").string()});
  ASSERT_EQ(parsed.exit_code, 0) << parsed.errors;
  EXPECT_EQ(parsed.output,
            "defects 0 True\n"
            "version text/plain 0\n"
            "  1\n"
            "datafile application/xml 0\n"
            "  JOB \n"
            "  COMMAND LIST\n"
            "  TYPE COVERPAGE\n"
            "  PARAM \n"
            "  COVERPAGE .@\n"
            "  USER_NAME alice\n"
            "  PASSWORD encrypted\n"
            "  GETPRIVATECOVERPAGE 0\n"
            "  GETSHAREDCOVERPAGE 1\n");
}

// One canned device answer and what GetData must make of it; pages counts the records whose nID is
// not -1.
struct AnswerCase {
  const char* what;
  const char* body;
  bool ok;
  int first_id;  // of the first record; -1 none
  int pages;
};
// A response needs CODE 600 and at least one COVERPAGE, or GetData fails. A blank name skips its
// record, so the next one takes slot 0, while a non-numeric or missing ID leaves the call true
// with no record stored; a truncated body fails.
constexpr AnswerCase kAnswers[] = {
    {"a list", "<RESPONSE><CODE>600</CODE><COVERPAGE><COVERPAGEID>4</COVERPAGEID><NAME>Plain</NAME></COVERPAGE></RESPONSE>", true, 4, 1},
    {"code 500", "<RESPONSE><CODE>500</CODE><COVERPAGE><COVERPAGEID>4</COVERPAGEID><NAME>Plain</NAME></COVERPAGE></RESPONSE>", false, -1, 0},
    {"no code", "<RESPONSE><COVERPAGE><COVERPAGEID>4</COVERPAGEID><NAME>Plain</NAME></COVERPAGE></RESPONSE>", false, -1, 0},
    {"no cover page", "<RESPONSE><CODE>600</CODE></RESPONSE>", false, -1, 0},
    {"blank name skipped", "<RESPONSE><CODE>600</CODE><COVERPAGE><COVERPAGEID>4</COVERPAGEID><NAME>   </NAME></COVERPAGE>"
                           "<COVERPAGE><COVERPAGEID>5</COVERPAGEID><NAME>Next</NAME></COVERPAGE></RESPONSE>", true, 5, 1},
    {"identifier not a number", "<RESPONSE><CODE>600</CODE><COVERPAGE><COVERPAGEID>4x</COVERPAGEID><NAME>Plain</NAME></COVERPAGE></RESPONSE>", true, -1, 0},
    {"no identifier", "<RESPONSE><CODE>600</CODE><COVERPAGE><NAME>Plain</NAME></COVERPAGE></RESPONSE>", true, -1, 0},
    {"not XML", "<RESPONSE><CODE>600</CO", false, -1, 0},
};

TEST_F(CoverPageDevice, EachKindOfAnswer) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kLogin));
  for (const auto& c : kAnswers) {
    SCOPED_TRACE(c.what);
    // Each case rewrites the fixture so the next request gets its body; the command and the
    // records are fresh on every pass.
    WriteFixture(AnswerOverride("/UPCMD.CGI", c.body));
    CXmlCoverPage command;
    Aim(command);
    CoverPageArray records;
    EXPECT_EQ(command.GetData(kUser, kPassword, 1, records), c.ok ? TRUE : FALSE);
    // Slots that GetData does not fill keep nID -1.
    EXPECT_EQ(records[0].nID, c.first_id);
    int pages = 0;
    for (const auto& r : records) pages += r.nID != -1;
    EXPECT_EQ(pages, c.pages);
  }
}

TEST_F(CoverPageDevice, TheTwoHundredAndFirstCoverPageIsNotRead) {
  // Two hundred records fill the array: the 200th page sits at index 199 and the 201st is dropped.
  ASSERT_NO_FATAL_FAILURE(StartDevice(std::string(kLogin) + CoverPages("shared", 1, 201)));
  CXmlCoverPage command;
  Aim(command);
  CoverPageArray records;
  ASSERT_TRUE(command.GetData(kUser, kPassword, 1, records));
  EXPECT_EQ(records[0].nID, 1);
  EXPECT_EQ(records[199].nID, 200);
  EXPECT_EQ(std::u16string(records[199].strName.GetView()), u"shared 200");
}

// Fills DeviceData as the send dialog would and fetches the list; bit 0 of the optional functions
// adds the private book.
class CoverPageList : public CoverPageDevice {
 protected:
  void Fetch(DWORD optional_functions) {
    data_.m_strIPAddress = u"127.0.0.1";
    data_.m_wPort = port();
    data_.m_strUserName = u"alice";
    data_.m_strPassword = u"secret";
    data_.m_dwOptionalFunction = optional_functions;
    data_.RecvCoverPage(nullptr);
  }
  DeviceData data_;
};

TEST_F(CoverPageList, SharedPagesFirstThenPrivateOnesUpToTwoHundred) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(std::string(kLogin) + CoverPages("shared", 1, 150) + CoverPages("private", 1001, 80)));
  Fetch(1);
  // The 150 shared pages come first with nType 1, then private ones with nType 0 until the count
  // reaches 200: IDs 1001 to 1050, with the rest of the 80 dropped; one request is sent per book.
  ASSERT_EQ(data_.m_nCoverPageCount, 200);
  EXPECT_EQ(data_.m_CoverPage[149].nID, 150);
  EXPECT_EQ(data_.m_CoverPage[149].nType, 1);
  EXPECT_EQ(data_.m_CoverPage[150].nID, 1001);
  EXPECT_EQ(data_.m_CoverPage[150].nType, 0);
  EXPECT_EQ(data_.m_CoverPage[199].nID, 1050);
  EXPECT_EQ(Requests(), 2);
}

TEST_F(CoverPageList, WithoutBitZeroOnlySharedPagesAreAsked) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(std::string(kLogin) + CoverPages("shared", 1, 2) + CoverPages("private", 1001, 2)));
  Fetch(0);
  EXPECT_EQ(data_.m_nCoverPageCount, 2);
  // Only the two shared pages are stored; the slot after them keeps nID -1, and one request is
  // sent.
  EXPECT_EQ(data_.m_CoverPage[2].nID, -1);
  EXPECT_EQ(Requests(), 1);
}

TEST_F(CoverPageList, WithoutAnAddressNoRequestIsSent) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(std::string(kLogin) + CoverPages("shared", 1, 2)));
  // No IP address is set, so RecvCoverPage sends nothing and stores no page.
  data_.m_dwOptionalFunction = 1;
  data_.RecvCoverPage(nullptr);
  EXPECT_EQ(data_.m_nCoverPageCount, 0);
  EXPECT_EQ(Requests(), 0);
}

}  // namespace
}  // namespace dorvisk::testing
