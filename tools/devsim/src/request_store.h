// RequestStore: every request the web side receives, kept for tests in a
// folder of its own under --requests DIR:
//
//   DIR/request-0001/request.http   the request as it came (for TLS, as
//                                   decrypted): request line, headers, body
//                     reading.txt   what devsim read from it, a line each:
//                                   "method: POST", "path: /pcapp",
//                                   "date-key: 14 digits" (or why none),
//                                   "part: 2 name=datafile type=application/xml bytes=311",
//                                   "command: LIST", "password: matches", ...,
//                                   last "answer: 200 text/xml"; never a password
//                     part-N        the bytes of multipart part N (1, 2, ... in
//                                   the body's order)
//
// A request-NNNN folder that exists is complete (see job_store.h).
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "job_store.h"

namespace devsim {

class RequestStore {
 public:
  static std::optional<RequestStore> Open(const std::filesystem::path& root, std::string& error);

  // Store keeps one request; false with `error` when it cannot. Safe from
  // several threads.
  bool Store(const std::string& raw, const std::vector<std::string>& reading, const std::vector<std::string>& parts,
             std::string& error);

 private:
  explicit RequestStore(JobStore store) : store_(std::make_unique<Locked>(std::move(store))) {}
  struct Locked {
    explicit Locked(JobStore s) : store(std::move(s)) {}
    std::mutex lock;
    JobStore store;
  };
  std::unique_ptr<Locked> store_;
};

}  // namespace devsim
