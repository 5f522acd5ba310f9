// The reaper: one thread that reaps the children whose last handle closed
// while they still ran, so none of them stays a zombie.
//
// It sleeps in poll() on their pidfds and an eventfd that ReapLater writes
// to when it adds one. It starts with the first such child and then stays.
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

#include "process_object.h"

namespace platform::internal {
namespace {

struct Orphan {
  pid_t pid;
  int pidfd;
};

class Reaper {
 public:
  void Add(Orphan orphan) {
    std::lock_guard guard(lock_);
    try {
      orphans_.push_back(orphan);
    } catch (...) {
      ::close(orphan.pidfd);  // out of memory: it stays a zombie until this process ends
      return;
    }
    if (!started_) Start();
    if (wake_fd_ >= 0) {
      std::uint64_t one = 1;
      [[maybe_unused]] ssize_t written = ::write(wake_fd_, &one, sizeof(one));
    }
  }

 private:
  // With the lock held. A failure to start leaves the orphans for the next
  // Add to retry.
  void Start() {
    if (wake_fd_ < 0) wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    started_ = pthread_create(&thread, &attributes, &Reaper::Run, this) == 0;
    pthread_attr_destroy(&attributes);
  }

  static void* Run(void* self) {
    static_cast<Reaper*>(self)->Loop();
    return nullptr;
  }

  [[noreturn]] void Loop() {
    std::vector<pollfd> watched;
    for (;;) {
      watched.clear();
      {
        std::lock_guard guard(lock_);
        ReapEnded();
        if (wake_fd_ >= 0) watched.push_back({wake_fd_, POLLIN, 0});
        for (const Orphan& orphan : orphans_) watched.push_back({orphan.pidfd, POLLIN, 0});
      }
      // Without an eventfd a new orphan waits for the next round, at most a second.
      ::poll(watched.data(), watched.size(), wake_fd_ >= 0 ? -1 : 1000);
      if (wake_fd_ >= 0) {
        std::uint64_t count;
        [[maybe_unused]] ssize_t read_bytes = ::read(wake_fd_, &count, sizeof(count));
      }
    }
  }

  void ReapEnded() {
    std::erase_if(orphans_, [](const Orphan& orphan) {
      int status = 0;
      pid_t reaped = ::waitpid(orphan.pid, &status, WNOHANG);
      if (reaped == 0 || (reaped < 0 && errno == EINTR)) return false;
      ::close(orphan.pidfd);
      return true;
    });
  }

  std::mutex lock_;
  std::vector<Orphan> orphans_;
  int wake_fd_ = -1;
  bool started_ = false;
};

Reaper& TheReaper() {
  static Reaper* reaper = new Reaper;  // its thread outlives every static destructor
  return *reaper;
}

}  // namespace

void ReapLater(pid_t pid, int pidfd) noexcept { TheReaper().Add({pid, pidfd}); }

}  // namespace platform::internal
