// The address-book and group requests against devsim: what the device reads
// from them, every kind of answer, and the failures that send nothing.

#include <gtest/gtest.h>

#include <string>

#include "device_test_fixture.h"
#include "dorvisk/device_tags.h"
#include "dorvisk/xml_addr_tbl.h"
#include "refused_port.h"

namespace dorvisk::testing {
namespace {

// The devsim setup: alice with password secret, one personal address owned by alice, one shared
// address, a shared group Sales and a personal group Friends. The tests below check these exact
// values.
constexpr char kBooks[] = R"([user]
name = alice
password = secret
[address]
book = personal
owner = alice
id = 12
comp = Norvane
comp_kana = norvane
name = Yamada
name_kana = yamada
fax = 0312345678
mail = yamada@example.com
[address]
book = shared
id = 40
name = Front desk
fax = 0399999999
[group]
book = shared
name = Sales
fax_id = 12,40
mail_to_id = 12
mail_cc_id = 40
mail_bcc_id = 7
[group]
book = personal
owner = alice
name = Friends
fax_id = 12
)";

// Aim points a command at devsim on loopback, at the port the fixture started it on.
class AddressBookDevice : public DeviceTest {
 protected:
  void Aim(CXmlBase& command) {
    command.SetAddress(u"127.0.0.1");
    command.SetPort(port());
  }
};

// kind 0 asks only for the personal book, so the shared address is absent. Fields 7 to 11 belong
// to groups and stay empty.
TEST_F(AddressBookDevice, PersonalBookArrivesFieldByFieldFromARequestTheDeviceReads) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kBooks));
  CXmlAddrTbl command;
  command.SetAddress(u"127.0.0.1");
  command.SetPort(port());
  CAIList list;
  ASSERT_EQ(command.GetData(kUser, kPassword, 0, list), kAddressSuccess);

  ASSERT_EQ(list.GetCount(), 1);
  const __TAG_AI__& item = list.GetHead();
  constexpr const char16_t* kFields[] = {u"12", u"Norvane", u"norvane", u"Yamada", u"yamada", u"0312345678",
                                          u"yamada@example.com", u"", u"", u"", u"", u""};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(std::u16string(item.Field(i).GetView()), kFields[i]) << "field " << i;

  ASSERT_EQ(Requests(), 1);
  const std::string reading = Reading(1);
  EXPECT_NE(reading.find("path: /cgi-bin/GetAddressBookList.cgi"), std::string::npos) << reading;
  EXPECT_NE(reading.find("command: GETADDRESSBOOKENTRIES"), std::string::npos) << reading;
  EXPECT_NE(reading.find("password: matches"), std::string::npos) << reading;
  EXPECT_NE(reading.find("books: personal\n"), std::string::npos) << reading;
  const std::string request = RequestText(1);
  EXPECT_NE(request.find("<REQUEST><COMMAND>GETADDRESSBOOKENTRIES</COMMAND><PARAM><USER_NAME>alice</USER_NAME>"
                         "<PASSWORD>"),
            std::string::npos)
      << request;
  EXPECT_NE(request.find("</PASSWORD><GETPRIVATEADDRESS>1</GETPRIVATEADDRESS><GETSHAREDADDRESS>0</GETSHAREDADDRESS>"
                         "</PARAM></REQUEST>"),
            std::string::npos)
      << request;
  EXPECT_EQ(request.find("secret"), std::string::npos) << "the password goes encrypted";
  EXPECT_EQ(request.find("Authorization"), std::string::npos);
}

// kind 1, the shared book, with a wrong password: FAIL_AUTHENTICATE maps to its code and nothing
// is appended.
TEST_F(AddressBookDevice, AWrongPasswordIsRefusedAndAddsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kBooks));
  CXmlAddrTbl command;
    Aim(command);
  CAIList list;
  EXPECT_EQ(command.GetData(kUser, "guess", 1, list), kAddressFailAuthenticate);
  EXPECT_EQ(list.GetCount(), 0);
}

struct AnswerCase {
  const char* what;
  const char* body;
  int result;
  int records;
};
// Codes 1 to 3 are the failure words' indexes in kResultWords, 4 is any other word, 5 is no list
// and 0 is success. A RESULT-less answer is read as success, and a COUNT of 5000 over two ADDRESS
// elements still yields just two records.
constexpr AnswerCase kAnswers[] = {
    {"refused user", "<RESPONSE><RESULT>FAIL_AUTHENTICATE</RESULT><COUNT>1</COUNT><ADDRESS><ID>1</ID></ADDRESS></RESPONSE>", 1, 0},
    {"book busy", "<RESPONSE><RESULT>FAIL_ADDRESSBOOK_BUSY</RESULT></RESPONSE>", 2, 0},
    {"machine busy", "<RESPONSE><RESULT>FAIL_MACHINE_BUSY</RESULT></RESPONSE>", 3, 0},
    {"unknown word", "<RESPONSE><RESULT>FAIL_SOMETHING_ELSE</RESULT><COUNT>1</COUNT><ADDRESS><ID>1</ID></ADDRESS></RESPONSE>", 4, 0},
    {"success word with more", "<RESPONSE><RESULT>SUCCESSLESS</RESULT><COUNT>1</COUNT><ADDRESS><ID>1</ID></ADDRESS></RESPONSE>", 4, 0},
    {"no result word", "<RESPONSE><COUNT>1</COUNT><ADDRESS><ID>1</ID></ADDRESS></RESPONSE>", 0, 1},
    {"count 0, no entry", "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>0</COUNT></RESPONSE>", 5, 0},
    {"no count", "<RESPONSE><RESULT>SUCCESS</RESULT><ADDRESS><ID>1</ID></ADDRESS></RESPONSE>", 5, 0},
    {"count not a number", "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>many</COUNT><ADDRESS><ID>1</ID></ADDRESS></RESPONSE>", 5, 0},
    {"count claims more than it holds", "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>5000</COUNT><ADDRESS><ID>1</ID></ADDRESS><ADDRESS><ID>2</ID></ADDRESS></RESPONSE>", 0, 2},
    {"not XML", "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>1<", 6, 0},
};

// Each case replaces the answer body for the address-book path and uses a fresh command, so no
// case sees another's state.
TEST_F(AddressBookDevice, EachKindOfAnswerGivesItsCode) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kBooks));
  for (const auto& c : kAnswers) {
    SCOPED_TRACE(c.what);
    WriteFixture(AnswerOverride("/cgi-bin/GetAddressBookList.cgi", c.body));
    CXmlAddrTbl command;
    Aim(command);
    CAIList list;
    EXPECT_EQ(command.GetData(kUser, kPassword, 0, list), c.result);
    EXPECT_EQ(list.GetCount(), c.records);
  }
}

struct FaultCase {
  const char* what;
  const char* cgi;
};
// Extra devsim settings for the address-book path, appended after the book fixture.
constexpr FaultCase kFaults[] = {
    {"HTTP status 500", "status = 500\n"},
    {"connection closed inside the answer", "fault = close\nclose_after_bytes = 20\n"},
};

// A server error status and an answer cut off after 20 bytes both end as kAddressRequestFailed
// with an empty list.
TEST_F(AddressBookDevice, AFailedPostIsACommunicationFailure) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kBooks));
  for (const auto& c : kFaults) {
    SCOPED_TRACE(c.what);
    WriteFixture(std::string(kBooks) + "[cgi /cgi-bin/GetAddressBookList.cgi]\n" + c.cgi);
    CXmlAddrTbl command;
    Aim(command);
    CAIList list;
    EXPECT_EQ(command.GetData(kUser, kPassword, 0, list), kAddressRequestFailed);
    EXPECT_EQ(list.GetCount(), 0);
  }
}

// The device takes the request but never answers. GetData returns kAddressRequestFailed once the
// receive time-out ends the wait, after exactly one request.
TEST_F(AddressBookDevice, ASilentDeviceEndsOnTheReceiveTimeOut) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(std::string(kBooks) + "[cgi /cgi-bin/GetAddressBookList.cgi]\nfault = silent\n"));
  CXmlAddrTbl command;
    Aim(command);
  CAIList list;
  EXPECT_EQ(command.GetData(kUser, kPassword, 0, list), kAddressRequestFailed);
  EXPECT_EQ(Requests(), 1);
}

// Each address fails ChkIPv4 in Open, so neither the book call nor the group call reaches the
// device.
TEST_F(AddressBookDevice, AnAddressThatIsNoDottedIpv4SendsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kBooks));
  for (const char16_t* address : {u"localhost", u"", u"127.0.0.1.", u"127.0.0"}) {
    SCOPED_TRACE(std::string(address, address + std::char_traits<char16_t>::length(address)));
    CXmlAddrTbl command;
    command.SetAddress(address);
    command.SetPort(port());
    CAIList personal, shared;
    EXPECT_EQ(command.GetData(kUser, kPassword, 0, personal), kAddressRequestFailed);
    EXPECT_EQ(command.GetDataGroupList(kUser, kPassword, personal, shared), kAddressRequestFailed);
  }
  EXPECT_EQ(Requests(), 0);
}

// nobody holds a loopback port with no listener; a port of 0 would mean none could be found.
TEST_F(AddressBookDevice, NoDeviceListeningIsACommunicationFailure) {
  CXmlAddrTbl command;
  const platform::testing::RefusedLoopbackPort nobody;
  ASSERT_NE(nobody.port(), 0);
  command.SetAddress(u"127.0.0.1");
  command.SetPort(nobody.port());
  CAIList list;
  EXPECT_EQ(command.GetData(kUser, kPassword, 0, list), kAddressRequestFailed);
}

// personal already holds one entry, which stays at its head, because group reads append and never
// clear.
TEST_F(AddressBookDevice, GroupsOfBothBooksAppendToTheirLists) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kBooks));
  CXmlAddrTbl command;
    Aim(command);
  CAIList personal, shared;
  personal.AddItem(u"12", u"", u"", u"kept", u"", u"", u"");
  ASSERT_EQ(command.GetDataGroupList(kUser, kPassword, personal, shared), kAddressSuccess);

  ASSERT_EQ(shared.GetCount(), 1);
  const __TAG_AI__& sales = shared.GetHead();
  // NAME fills both field 3 and field 7, field 0 is the GID marker, and the id lists arrive as the
  // device wrote them.
  constexpr const char16_t* kSales[] = {u"GID", u"", u"", u"Sales", u"", u"", u"", u"Sales", u"12,40", u"12", u"40", u"7"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(std::u16string(sales.Field(i).GetView()), kSales[i]) << "field " << i;
  ASSERT_EQ(personal.GetCount(), 2);
  EXPECT_EQ(std::u16string(personal.GetHead().m_sName.GetView()), u"kept");
  EXPECT_EQ(std::u16string(personal.GetTail().m_sGroupName.GetView()), u"Friends");
  EXPECT_EQ(std::u16string(personal.GetTail().m_sId.GetView()), u"GID");

  // The shared groups are asked first, then the personal ones.
  ASSERT_EQ(Requests(), 2);
  EXPECT_NE(Reading(1).find("books: shared\n"), std::string::npos) << Reading(1);
  EXPECT_NE(Reading(2).find("books: personal\n"), std::string::npos) << Reading(2);
}

// With no group on either side, both reads give kAddressNoList. Since neither side succeeded, the
// personal code is returned.
TEST_F(AddressBookDevice, ADeviceWithoutGroupsHasNoGroupList) {
  ASSERT_NO_FATAL_FAILURE(StartDevice("[user]\nname = alice\npassword = secret\n"));
  CXmlAddrTbl command;
    Aim(command);
  CAIList personal, shared;
  EXPECT_EQ(command.GetDataGroupList(kUser, kPassword, personal, shared), kAddressNoList);
  EXPECT_EQ(personal.GetCount() + shared.GetCount(), 0);
}

}  // namespace
}  // namespace dorvisk::testing
