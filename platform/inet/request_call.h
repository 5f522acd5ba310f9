// RequestCall: how every call on a request handle begins and ends. It finds
// the request, claims it for this call (a second call on it meanwhile is a
// caller's fault) and refuses a request that has failed already, with the
// error it failed with.
#pragma once

#include <memory>

#include "handle_table.h"
#include "internet_request.h"

namespace platform::inet {

class RequestCall {
 public:
  explicit RequestCall(HINTERNET handle) : request_(FindHandleOf<InternetRequest>(handle)) {
    if (!request_) {
      error_ = GetLastError();
    } else if (!request_->TryEnter()) {
      error_ = ERROR_INTERNET_INCORRECT_HANDLE_STATE;
      request_.reset();
    } else {
      error_ = request_->first_error();
    }
  }
  ~RequestCall() {
    if (request_) request_->Leave();
  }
  RequestCall(const RequestCall&) = delete;
  RequestCall& operator=(const RequestCall&) = delete;

  // 0 when the call may go on; otherwise the error it fails with.
  DWORD error() const { return error_; }
  InternetRequest& request() const { return *request_; }

 private:
  std::shared_ptr<InternetRequest> request_;
  DWORD error_ = 0;
};

}  // namespace platform::inet
