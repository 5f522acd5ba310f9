#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver_common/auth_bridges.h"
#include "platform/base/record.h"
#include "platform/base/unicode.h"
#include "temp_machine_root.h"
#include "test_printer.h"

namespace driver_common {
namespace {

constexpr std::size_t kRecordSize = 988;

// RegistUserInfo as an administrator's tool writes it: a header of four
// DWORDs, then records of port name, password and USERINFO.
class RegistUserBlob {
 public:
  void Add(std::u16string_view port, std::u16string_view password, std::u16string_view user,
           DWORD stated = kRecordSize) {
    std::vector<BYTE> record(kRecordSize, 0);
    std::memcpy(record.data(), &stated, 4);
    std::memcpy(record.data() + 4, port.data(), port.size() * 2);
    std::memcpy(record.data() + 524, password.data(), password.size() * 2);
    std::memcpy(record.data() + 652 + 136, user.data(), user.size() * 2);
    records_.insert(records_.end(), record.begin(), record.end());
    ++count_;
  }
  std::vector<BYTE> Bytes(DWORD first = 16, std::optional<DWORD> count = std::nullopt) const {
    std::vector<BYTE> bytes(first, 0);
    DWORD header[4] = {0, first, static_cast<DWORD>(records_.size()), count.value_or(count_)};
    std::memcpy(bytes.data(), header, std::min<std::size_t>(first, sizeof(header)));
    bytes.insert(bytes.end(), records_.begin(), records_.end());
    return bytes;
  }

 private:
  std::vector<BYTE> records_;
  DWORD count_ = 0;
};

class RegistUserTest : public ::testing::Test {
 protected:
  std::optional<std::pair<std::u16string, std::u16string>> Lookup() {
    USERINFOW user{};
    WCHAR password[65];
    if (!LookupRegistUser(u"Fax", &user, password)) return std::nullopt;
    return std::pair(std::u16string(platform::WideView(user.UserName)), std::u16string(platform::WideView(password)));
  }
  platform::testing::TempMachineRoot root_;
  test::TestPrinter printer_{u"Fax", u"FILE:"};
};

TEST_F(RegistUserTest, TheFirstRecordForThePortWins) {
  RegistUserBlob blob;
  blob.Add(u"LPT9:", u"other", u"someone");
  blob.Add(u"file:", u"case", u"differs");
  blob.Add(u"FILE:", u"first-pw", u"first");
  blob.Add(u"FILE:", u"second-pw", u"second");
  ASSERT_TRUE(printer_.SetBinary(u"RegistUserInfo", blob.Bytes()));
  auto found = Lookup();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, u"first");
  EXPECT_EQ(found->second, u"first-pw");
}

TEST_F(RegistUserTest, TheWalkStaysInsideTheValue) {
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  RegistUserBlob zero_size;
  zero_size.Add(u"LPT9:", u"", u"a", 0);
  zero_size.Add(u"FILE:", u"pw", u"b");
  RegistUserBlob normal;
  normal.Add(u"LPT9:", u"", u"a");
  normal.Add(u"FILE:", u"pw", u"b");
  RegistUserBlob oversized;
  oversized.Add(u"LPT9:", u"", u"a", 1u << 30);
  oversized.Add(u"FILE:", u"pw", u"b");
  std::vector<BYTE> far_first = normal.Bytes();
  DWORD beyond = static_cast<DWORD>(far_first.size() + 1);
  std::memcpy(far_first.data() + 4, &beyond, 4);
  std::vector<BYTE> truncated = normal.Bytes();
  truncated.resize(16 + kRecordSize + 500);
  const Case cases[] = {
      {"a record size of 0 ends the walk", zero_size.Bytes()},
      {"the count ends the walk", normal.Bytes(16, 1)},
      {"a first offset past the end", far_first},
      {"a record larger than the value", oversized.Bytes()},
      {"a value cut inside a record", truncated},
      {"a value shorter than its header", std::vector<BYTE>(10, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(printer_.SetBinary(u"RegistUserInfo", c.bytes));
    EXPECT_EQ(Lookup(), std::nullopt);
  }
}

// A record is looked at before its size moves the walk on: a size that ends
// the walk (0, or past the records) still lets its own port match.
TEST_F(RegistUserTest, TheRecordThatEndsTheWalkIsStillLookedAt) {
  struct Case {
    const char* what;
    DWORD stated;
  };
  const Case cases[] = {
      {"a record of size 0", 0},
      {"a record larger than the value", 1u << 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegistUserBlob blob;
    blob.Add(u"FILE:", u"only-pw", u"only", c.stated);
    blob.Add(u"FILE:", u"later-pw", u"later");
    ASSERT_TRUE(printer_.SetBinary(u"RegistUserInfo", blob.Bytes()));
    auto found = Lookup();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, u"only");
    EXPECT_EQ(found->second, u"only-pw");
  }
}

}  // namespace
}  // namespace driver_common
