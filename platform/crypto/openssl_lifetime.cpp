// libcrypto's state lives as long as the process.
//
// By default OpenSSL frees its state from an atexit handler. A process that
// ends while another of its threads is still running (a watch thread, a
// request being cancelled) then has that thread use freed state, and a
// thread that ends after the clean-up keeps its per-thread random generators
// forever: their destructors were unhooked with the clean-up. The driver's
// code runs in processes whose end it does not control, so OpenSSL is
// started here, as libplatform loads and before any module uses it, without
// the exit handler; the process's end takes the state with it.
#include <openssl/crypto.h>

namespace {

[[gnu::constructor]] void StartOpenSslWithoutExitCleanup() {
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

}  // namespace
