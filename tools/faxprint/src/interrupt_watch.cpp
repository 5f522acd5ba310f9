// The interrupt watcher: sigwait on a detached thread.
#include "interrupt_watch.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace faxprint {
namespace {

std::atomic<int> g_interrupt_signal = 0;

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

bool StartInterruptWatch() {
  sigset_t signals = StopSignals();
  sigset_t previous;
  if (pthread_sigmask(SIG_BLOCK, &signals, &previous) != 0) return false;
  try {
    // Detached: it waits for as long as the process lives.
    std::thread([signals] {
      for (;;) {
        int taken = 0;
        if (sigwait(&signals, &taken) == 0) g_interrupt_signal = taken;
      }
    }).detach();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return false;
  }
  return true;
}

int InterruptSignal() { return g_interrupt_signal; }

}  // namespace faxprint
