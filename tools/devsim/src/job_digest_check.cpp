// The job digest made again from the device's own user list.
#include "job_digest_check.h"

#include <type_traits>

#include "codec_text.h"
#include "fennor/fennor.h"

extern "C" {
int QelPasswordEncryptWithStringA(const char* password, int password_length, const char* key, int key_length,
                                  char** out, int* out_length);
}
static_assert(std::is_same_v<decltype(&QelPasswordEncryptWithStringA), QelPasswordEncryptWithStringAProc>);

namespace devsim {
namespace {

// The user name of a USERNAME line, without the quotes the driver writes.
std::string Unquoted(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

std::optional<std::string> Digest(const std::string& password, const std::string& key) {
  char* out = nullptr;
  int out_length = 0;
  const int result = QelPasswordEncryptWithStringA(password.data(), static_cast<int>(password.size()), key.data(),
                                                   static_cast<int>(key.size()), &out, &out_length);
  return TakeCodecText(result, out, out_length);
}

}  // namespace

DigestVerdict CheckJobDigest(const pjldump::ParsedJob& job, const Fixture* fixture) {
  DigestVerdict verdict;
  const std::optional<std::string> digest = pjldump::FindSetValue(job, "DIGEST");
  if (!digest || digest->empty()) return verdict;
  const std::string user = Unquoted(pjldump::FindSetValue(job, "USERNAME").value_or(""));
  // A job of no user carries the digest of an empty password: nothing to check.
  if (user.empty()) return verdict;
  const FixtureUser* known = fixture ? fixture->FindUser(user) : nullptr;
  if (!known) {
    verdict.note = "the digest of " + user + " was not checked: the device does not know the user";
    return verdict;
  }
  const std::vector<std::string> lengths = pjldump::FindSetValues(job, "GDILENGTH");
  if (lengths.empty()) {
    verdict.fault = "the job's digest has no page whose length keys it";
    return verdict;
  }
  if (Digest(known->password, lengths.front()) != *digest) {
    verdict.fault = "the digest does not match the password of " + user;
    return verdict;
  }
  verdict.note = "the digest matches the password of " + user;
  return verdict;
}

}  // namespace devsim
