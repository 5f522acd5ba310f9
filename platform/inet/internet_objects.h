// The objects behind the handles: a session, its connections, their
// requests. Each is shared: the handle table holds one reference while the
// handle is open, and every call holds one while it runs, so a close from
// another thread never frees what a call still uses.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internet_options.h"
#include "platform/inet/wininet_constants.h"

namespace platform::inet {

enum class HandleKind { kSession, kConnection, kRequest };

class InternetObject {
 public:
  InternetObject(HandleKind kind, DWORD_PTR context, const InternetOptions& options,
                 INTERNET_STATUS_CALLBACK callback)
      : kind_(kind), context_(context), options_(options), callback_(callback) {}
  virtual ~InternetObject() = default;
  InternetObject(const InternetObject&) = delete;
  InternetObject& operator=(const InternetObject&) = delete;

  HandleKind kind() const { return kind_; }
  HINTERNET handle() const { return handle_; }
  void set_handle(HINTERNET handle) { handle_ = handle; }

  // The values below may be read and changed from any thread.
  DWORD_PTR context() const;
  void set_context(DWORD_PTR context);
  InternetOptions options() const;
  // SetOption and QueryOption handle the DWORD options of InternetOptions;
  // false and nullopt for any other option number.
  bool SetOption(DWORD option, DWORD value);
  std::optional<DWORD> QueryOption(DWORD option) const;
  INTERNET_STATUS_CALLBACK callback() const;
  // SetCallback answers the callback it replaces.
  INTERNET_STATUS_CALLBACK SetCallback(INTERNET_STATUS_CALLBACK callback);

  // AddChild records a handle made from this one, so that closing this one
  // closes it too. False when this one is closed already.
  bool AddChild(const std::shared_ptr<InternetObject>& child);
  // The children still alive, handed over once: a closed object has none.
  std::vector<std::shared_ptr<InternetObject>> TakeChildren();

  // Notify calls the status callback, if any, with this handle and its
  // context, holding no lock.
  void Notify(DWORD status, const void* information, DWORD length);

  // OnClosed runs once, when InternetCloseHandle closes this object.
  virtual void OnClosed() {}

 private:
  const HandleKind kind_;
  HINTERNET handle_ = nullptr;
  mutable std::mutex lock_;
  DWORD_PTR context_;
  InternetOptions options_;
  INTERNET_STATUS_CALLBACK callback_;
  std::vector<std::weak_ptr<InternetObject>> children_;
  bool closed_ = false;
};

class InternetSession final : public InternetObject {
 public:
  InternetSession(std::string agent, const InternetOptions& options)
      : InternetObject(HandleKind::kSession, 0, options, nullptr), agent_(std::move(agent)) {}
  const std::string& agent() const { return agent_; }

 private:
  const std::string agent_;
};

class InternetConnection final : public InternetObject {
 public:
  InternetConnection(std::shared_ptr<InternetSession> session, std::string host, INTERNET_PORT port,
                     DWORD_PTR context)
      : InternetObject(HandleKind::kConnection, context, session->options(), session->callback()),
        session_(std::move(session)),
        host_(std::move(host)),
        port_(port) {}

  const InternetSession& session() const { return *session_; }
  const std::string& host() const { return host_; }
  // INTERNET_INVALID_PORT_NUMBER: the scheme's default.
  INTERNET_PORT port() const { return port_; }

 private:
  const std::shared_ptr<InternetSession> session_;
  const std::string host_;
  const INTERNET_PORT port_;
};

}  // namespace platform::inet
