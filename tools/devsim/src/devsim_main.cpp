// devsim: the device simulator. It stands in for the fax device on
// 127.0.0.1: its raw job port, which receives PJL jobs and stores each one
// taken apart (see job_port.h for a job's files, job_store.h for the
// folders), and, when asked for, its web side: the HTTP and HTTPS CGIs
// answered from a fixture file (web_server.h, fixture.h).
//
//   devsim --out DIR [--port N] [--once] [--end-with-parent] [--ready-file F]
//          [--max-job-bytes N] [--idle-timeout-ms N]
//          [--http-port N] [--https-port N --tls-cert F --tls-key F]
//          [--fixture F] [--requests DIR] [--snmp-port N]
//
//   --out DIR            the folder jobs are stored in (made when missing)
//   --port N             the job port, 9100 by default; 0 lets the system choose
//   --once               end after the first job
//   --end-with-parent    end (killed, as a device switched off) the moment the
//                        process that started it ends: a simulator of one job
//                        never outlives the job's program, however that ends
//   --ready-file F       once listening, write the job port's number to F,
//                        then "http N" and "https N" for the web side's ports
//   --max-job-bytes N    the largest job stream taken (512 MiB)
//   --idle-timeout-ms N  how long a sender may send nothing without closing (30000)
//   --http-port N        the web side over HTTP (0: the system chooses)
//   --https-port N       the web side over HTTPS, with the certificate and
//   --tls-cert F         key of these PEM files
//   --tls-key F
//   --fixture F          what the device knows and how it answers (fixture.h)
//   --requests DIR       keep every web request there (request_store.h)
//   --snmp-port N        the SNMP agent on UDP (0: the system chooses): the
//                        system group, sysDescr from the fixture (snmp_agent.h)
//
// Standard output: "devsim: job port listening on 127.0.0.1:PORT" once
// listening (and a line for each web service and the SNMP agent), then a line per job:
// "devsim: job-0001: ok" or its first fault, and one per web request.
// SIGTERM and SIGINT end it: a job being received is stored with the fault
// that the simulator stopped. DEVSIM_HOLD_JOBS in the environment (any
// value) makes the job port hold each connection unread until then, for
// tests that catch a job while it is delivered (job_port.h).
//
// Exit status: 0 when stopped or done (--once), 1 when it cannot listen or
// store, 2 for a usage error.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <string>

#include "job_port.h"
#include "job_store.h"
#include "options.h"
#include "ready_file.h"
#include "server.h"
#include "snmp_responder.h"
#include "stop_signal.h"
#include "tcp_listener.h"
#include "web_server.h"

namespace devsim {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& error) {
  std::fprintf(stderr, "devsim: %s\n", error.c_str());
  return kExitFailed;
}

int Run(std::span<const char* const> args, pid_t parent) {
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
  if (options->end_with_parent) {
    // SIGKILL: the incoming folder a killed simulator leaves is removed by
    // the next one (job_store.h), and nobody is left to read a job it would
    // store. A parent gone before the request was made is seen here.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return Fail("cannot follow the parent process");
    if (::getppid() != parent) return Fail("the parent process has ended");
  }
  ::signal(SIGPIPE, SIG_IGN);

  auto store = JobStore::Open(options->out, error);
  if (!store) return Fail(error);

  // Outlives the server, whose connections may still be ending.
  std::atomic<bool> job_not_stored = false;
  Server server(stop->fd());
  const ReceiveLimits limits{options->max_job_bytes, options->idle_timeout_ms, options->job_timeout_ms};
  // With --once the first job ends the simulator, and a job that could
  // not be stored makes it end as failed.
  auto on_stored = [&server, &job_not_stored, once = options->once](const StoredJob* stored) {
    if (!once) return;
    if (!stored) job_not_stored = true;
    server.RequestStop();
  };
  auto job_port =
      LoopbackTcpListener::Open(kJobPortName, options->port,
                                std::make_unique<JobPort>(*store, limits, stdout, on_stored,
                                                          std::getenv(kHoldJobsVariable) != nullptr,
                                                          options->fixture),
                                error,
                                options->max_connections);
  if (!job_port) return Fail(error);
  server.Add(std::move(job_port));
  std::optional<std::uint16_t> snmp_port;
  if (options->snmp_port) {
    auto snmp = SnmpResponder::Open(*options->snmp_port, options->fixture, stdout, error);
    if (!snmp) return Fail(error);
    snmp_port = snmp->port();
    server.Add(std::move(snmp));
  }

  // The web side runs on threads of its own, started after the stop
  // signals are blocked so that none of them takes a signal.
  std::unique_ptr<WebServer> web;
  if (options->http_port || options->https_port) {
    WebSettings settings;
    settings.http_port = options->http_port;
    settings.https_port = options->https_port;
    settings.tls_certificate = options->tls_certificate.value_or("");
    settings.tls_key = options->tls_key.value_or("");
    settings.fixture = options->fixture;
    settings.requests = options->requests;
    settings.idle_timeout = std::chrono::milliseconds(options->idle_timeout_ms);
    web = WebServer::Start(settings, stdout, error);
    if (!web) return Fail(error);
  }

  for (const auto& listener : server.listeners()) {
    const std::string name(listener->service_name());
    std::printf("devsim: %s listening on 127.0.0.1:%u\n", name.c_str(), static_cast<unsigned>(listener->port()));
  }
  if (web && web->http_port()) std::printf("devsim: http listening on 127.0.0.1:%u\n", unsigned{*web->http_port()});
  if (web && web->https_port()) std::printf("devsim: https listening on 127.0.0.1:%u\n", unsigned{*web->https_port()});
  std::fflush(stdout);
  if (options->ready_file &&
      !WriteReadyFile(*options->ready_file, server.listeners().front()->port(), web ? web->http_port() : std::nullopt,
                      web ? web->https_port() : std::nullopt, snmp_port, error)) {
    return Fail(error);
  }

  const bool ran = server.Run(error);
  if (web) web->Stop();
  if (!ran) return Fail(error);
  std::printf("devsim: stopped\n");
  std::fflush(stdout);
  return job_not_stored ? kExitFailed : kExitDone;
}

}  // namespace
}  // namespace devsim

int main(int argc, char** argv) {
  try {
    // The parent as the program first sees it: should it end before the
    // death signal is asked for, the parent changes and Run notices.
    const pid_t parent = ::getppid();
    return devsim::Run(std::span<const char* const>(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0),
                       parent);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "devsim: %s\n", e.what());
    return 1;
  }
}
