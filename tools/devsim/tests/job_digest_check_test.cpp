// The device's check of a job's digest, as StoreJob records it: the digest
// made again from the password of the user the job names, keyed by the
// first page's length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "fennor/fennor.h"
#include "fixture.h"
#include "job_port.h"
#include "job_stream_builder.h"
#include "temp_folder.h"
#include "test_images.h"

extern "C" int QelPasswordEncryptWithStringA(const char* password, int password_length, const char* key,
                                             int key_length, char** out, int* out_length);
extern "C" int QelCodecFree(void* buffer);

namespace devsim {
namespace {

using pjldump::testing::Bytes;
using pjldump::testing::JobStreamBuilder;

std::string DigestOf(const std::string& password, const std::string& key) {
  char* out = nullptr;
  int length = 0;
  EXPECT_EQ(QelPasswordEncryptWithStringA(password.data(), static_cast<int>(password.size()), key.data(),
                                          static_cast<int>(key.size()), &out, &length),
            FENNOR_SUCCESS);
  std::string digest(out, static_cast<std::size_t>(length));
  QelCodecFree(out);
  return digest;
}

// A one-page fax job with the given user and digest lines ("" leaves one out).
Bytes FaxJob(const Bytes& page, const std::string& user_line, const std::string& digest_line) {
  JobStreamBuilder builder;
  builder.Begin().Line("@PJL ENTER LANGUAGE = GDIF");
  if (!user_line.empty()) builder.Line(user_line);
  if (!digest_line.empty()) builder.Line(digest_line);
  builder.Page("TIFDATA[", page).End();
  return builder.bytes();
}

TEST(StoreJob, ChecksTheDigestWithThePasswordOfTheUserItNames) {
  const Bytes page = pjldump::testing::WriteG4Tiff({pjldump::testing::MakePattern(64, 40, 1)});
  const std::string key = std::to_string(page.size());
  const std::string good = "@PJL SET DIGEST=" + DigestOf("Sesam-0pen", key);
  std::string error;
  const auto fixture = ParseFixture("[user]\nname = alice\npassword = Sesam-0pen\n", error);
  ASSERT_TRUE(fixture) << error;

  struct Case {
    const char* name;
    std::string user_line, digest_line;
    bool with_fixture;
    std::string result;
  };
  const Case cases[] = {
      {"the user's own digest", "@PJL SET USERNAME = \"alice\"", good, true,
       "ok\nnote: the digest matches the password of alice\n"},
      {"a digest of another password", "@PJL SET USERNAME = \"alice\"",
       "@PJL SET DIGEST=" + DigestOf("guess", key), true, "the digest does not match the password of alice\n"},
      {"a digest keyed by another length", "@PJL SET USERNAME = \"alice\"",
       "@PJL SET DIGEST=" + DigestOf("Sesam-0pen", key + "0"), true,
       "the digest does not match the password of alice\n"},
      {"a user the device does not know", "@PJL SET USERNAME = \"bob\"", good, true,
       "ok\nnote: the digest of bob was not checked: the device does not know the user\n"},
      {"a device without users", "@PJL SET USERNAME = \"alice\"", good, false,
       "ok\nnote: the digest of alice was not checked: the device does not know the user\n"},
      {"a job without a user", "", "@PJL SET DIGEST=" + DigestOf("", key), true, "ok\n"},
      {"an empty digest line", "@PJL SET USERNAME = \"alice\"", "@PJL SET DIGEST=", true, "ok\n"},
      {"no digest", "@PJL SET USERNAME = \"alice\"", "", true, "ok\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TempFolder folder;
    auto store = JobStore::Open(folder.path(), error);
    ASSERT_TRUE(store.has_value()) << error;
    StoredJob stored;
    const Received received{FaxJob(page, c.user_line, c.digest_line), ReceiveEnd::kPeerClosed, 0};
    ASSERT_TRUE(StoreJob(*store, received, {1 << 20, 1000}, stored, error, c.with_fixture ? &*fixture : nullptr))
        << error;
    std::ifstream in(stored.folder / "result.txt");
    std::stringstream result;
    result << in.rdbuf();
    EXPECT_EQ(result.str(), c.result);
  }
}

}  // namespace
}  // namespace devsim
