// devsim: the device simulator. It stands in for the fax device on
// 127.0.0.1: today its raw job port, which receives PJL jobs and stores each
// one taken apart (see job_port.h for a job's files, job_store.h for the
// folders).
//
//   devsim --out DIR [--port N] [--once] [--ready-file F]
//          [--max-job-bytes N] [--idle-timeout-ms N]
//
//   --out DIR            the folder jobs are stored in (made when missing)
//   --port N             the job port, 9100 by default; 0 lets the system choose
//   --once               end after the first job
//   --ready-file F       once listening, write the job port's number to F
//   --max-job-bytes N    the largest job stream taken (512 MiB)
//   --idle-timeout-ms N  how long a sender may send nothing without closing (30000)
//
// Standard output: "devsim: job port listening on 127.0.0.1:PORT" once
// listening, then a line per job: "devsim: job-0001: ok" or its first fault.
// SIGTERM and SIGINT end it: a job being received is stored with the fault
// that the simulator stopped.
//
// Exit status: 0 when stopped or done (--once), 1 when it cannot listen or
// store, 2 for a usage error.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <span>
#include <string>

#include "job_port.h"
#include "job_store.h"
#include "options.h"
#include "ready_file.h"
#include "server.h"
#include "stop_signal.h"
#include "tcp_listener.h"

namespace devsim {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& error) {
  std::fprintf(stderr, "devsim: %s\n", error.c_str());
  return kExitFailed;
}

int Run(std::span<const char* const> args) {
  std::string error;
  const auto options = ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "devsim: %s\n%s", error.c_str(), std::string(kUsage).c_str());
    return kExitUsage;
  }
  // Before anything else: the stop signals are blocked from here on and
  // arrive through the descriptor. A sender that resets its connection must
  // not end the simulator either.
  auto stop = StopSignal::Install(error);
  if (!stop) return Fail(error);
  ::signal(SIGPIPE, SIG_IGN);

  auto store = JobStore::Open(options->out, error);
  if (!store) return Fail(error);

  Server server(stop->fd());
  const ReceiveLimits limits{options->max_job_bytes, options->idle_timeout_ms};
  auto on_stored = [&server, once = options->once](const StoredJob&) {
    if (once) server.RequestStop();
  };
  auto job_port = LoopbackTcpListener::Open(kJobPortName, options->port,
                                            std::make_unique<JobPort>(*store, limits, stdout, on_stored), error);
  if (!job_port) return Fail(error);
  server.Add(std::move(job_port));

  for (const auto& listener : server.listeners()) {
    const std::string name(listener->service_name());
    std::printf("devsim: %s listening on 127.0.0.1:%u\n", name.c_str(), static_cast<unsigned>(listener->port()));
  }
  std::fflush(stdout);
  if (options->ready_file && !WriteReadyFile(*options->ready_file, server.listeners().front()->port(), error)) {
    return Fail(error);
  }

  if (!server.Run(error)) return Fail(error);
  std::printf("devsim: stopped\n");
  std::fflush(stdout);
  return kExitDone;
}

}  // namespace
}  // namespace devsim

int main(int argc, char** argv) {
  try {
    return devsim::Run(std::span<const char* const>(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "devsim: %s\n", e.what());
    return 1;
  }
}
