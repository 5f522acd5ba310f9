// libcrypto stays usable while the process ends: what runs during exit (a
// static destructor, a thread that is still ending) must not meet freed
// state.
#include <gtest/gtest.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sync_test_child.h"

namespace platform {
namespace {

// Runs after every exit handler registered after it, OpenSSL's own among
// them if OpenSSL registered one: the first use of libcrypto in the role
// comes after this registration.
void DrawRandomBytesWhileExiting() {
  unsigned char bytes[16];
  ::_exit(RAND_bytes(bytes, sizeof bytes) == 1 ? 0 : 3);
}

// No args. Uses libcrypto, then ends the process through exit().
int UseCryptoThenExit(const std::vector<std::string>&) {
  if (std::atexit(DrawRandomBytesWhileExiting) != 0) return 10;
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return 11;
  std::exit(12);  // the handler above ends the process with its own code
}

constexpr testing::ChildRole kChildRoles[] = {
    {"crypto-use-then-exit", UseCryptoThenExit},
};
[[maybe_unused]] const bool kRolesHooked = testing::RunChildRoleIfAsked(kChildRoles);

TEST(OpenSslLifetime, RandomBytesCanStillBeDrawnWhileTheProcessExits) {
  testing::TestChild child("crypto-use-then-exit", {});
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
}  // namespace platform
