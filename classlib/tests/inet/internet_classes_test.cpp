// The internet classes over the HTTP layer, against scripted peers on
// 127.0.0.1: a request made, sent and read as the device-command library
// does it, the failures thrown as MFC throws them, the notifications that
// reach a session's OnStatusCallback, and the texts of the WinInet errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "classlib/exceptions.h"
#include "classlib/http_connection.h"
#include "classlib/http_file.h"
#include "classlib/internet_session.h"
#include "refused_port.h"
#include "support/loopback_peer.h"

namespace {

using platform::inet::testing::PeerScript;
using platform::inet::testing::ScriptedServer;

constexpr DWORD_PTR kContext = 7;
constexpr DWORD kLongMs = 60000;

// A session that keeps every notification it hears, with the thread it came on.
class CRecordingSession : public CInternetSession {
 public:
  CRecordingSession() : CInternetSession("RecordingAgent", kContext, INTERNET_OPEN_TYPE_DIRECT) {}

  void OnStatusCallback(DWORD_PTR dwContext, DWORD dwInternetStatus, LPVOID, DWORD) override {
    std::lock_guard<std::mutex> hold(lock_);
    heard_.push_back({dwContext, dwInternetStatus, std::this_thread::get_id()});
    if (hook_) hook_(dwInternetStatus);
  }

  struct Heard {
    DWORD_PTR context;
    DWORD status;
    std::thread::id thread;
  };
  std::vector<Heard> heard() {
    std::lock_guard<std::mutex> hold(lock_);
    return heard_;
  }
  bool HeardOn(DWORD status, std::thread::id thread) {
    for (const auto& each : heard()) {
      if (each.status == status && each.thread == thread) return true;
    }
    return false;
  }
  std::function<void(DWORD)> hook_;

 private:
  std::mutex lock_;
  std::vector<Heard> heard_;
};

// The error and context of the internet exception `call` throws; 0 when it
// throws none.
template <class Call>
std::pair<DWORD, DWORD_PTR> ThrownBy(Call call) {
  try {
    call();
  } catch (CInternetException* e) {
    const std::pair<DWORD, DWORD_PTR> thrown{e->m_dwError, e->m_dwContext};
    e->Delete();
    return thrown;
  }
  return {0, 0};
}

TEST(InternetClassesTest, APostIsMadeSentAndReadThroughTheClasses) {
  ScriptedServer server({PeerScript::Mode::kAnswer,
                         "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 11\r\nX-Long: " +
                             std::string(3000, 'v') + "\r\n\r\n<RESPONSE/>",
                         {}});
  CRecordingSession session;
  ASSERT_TRUE(session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kLongMs));
  DWORD value = 0;
  ASSERT_TRUE(session.QueryOption(INTERNET_OPTION_RECEIVE_TIMEOUT, value));
  EXPECT_EQ(value, kLongMs);
  ASSERT_TRUE(session.EnableStatusCallback());

  CHttpConnection* connection = session.GetHttpConnection("127.0.0.1", server.port());
  CHttpFile* file = connection->OpenRequest("POST", "/cgi-bin/x.cgi", nullptr, 1, nullptr, "HTTP/1.0",
                                            INTERNET_FLAG_RELOAD);
  EXPECT_EQ(file->GetContext(), kContext) << "context 1 takes the connection's, which is the session's";
  EXPECT_TRUE(file->AddRequestHeaders("Accept: text/*\r\n"));
  EXPECT_FALSE(file->AddRequestHeaders("accept: image/*\r\n")) << "added only when new";
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_ALREADY_EXISTS);
  const std::string body = "<REQUEST>" + std::string(100, 'b') + "</REQUEST>";
  file->SendRequestEx(static_cast<DWORD>(body.size()));
  file->Write(body.data(), 40);
  file->Write(body.data() + 40, static_cast<UINT>(body.size() - 40));
  file->EndRequest();

  DWORD status = 0;
  ASSERT_TRUE(file->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 200u);
  CStringA text;
  ASSERT_TRUE(file->QueryInfo(HTTP_QUERY_CONTENT_TYPE, text));
  EXPECT_EQ(text, "text/xml");
  ASSERT_TRUE(file->QueryInfo(HTTP_QUERY_RAW_HEADERS_CRLF, text));
  EXPECT_TRUE(text.GetView().starts_with("HTTP/1.0 200 OK\r\n"));
  EXPECT_NE(text.Find(std::string(3000, 'v').c_str()), -1) << "a text longer than any first guess comes whole";
  EXPECT_FALSE(file->QueryInfo(HTTP_QUERY_SERVER, text));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
  std::string answer;
  char piece[4];
  while (UINT count = file->Read(piece, sizeof piece)) answer.append(piece, count);
  EXPECT_EQ(answer, "<RESPONSE/>");

  const auto request = server.WaitForRequest();
  ASSERT_TRUE(request.has_value());
  EXPECT_TRUE(request->starts_with("POST /cgi-bin/x.cgi HTTP/1.0\r\n")) << *request;
  EXPECT_NE(request->find("\r\nAccept: text/*\r\n"), std::string::npos) << *request;
  EXPECT_NE(request->find("\r\nUser-Agent: RecordingAgent\r\n"), std::string::npos) << *request;
  EXPECT_TRUE(request->ends_with("\r\n\r\n" + body)) << *request;
  const auto me = std::this_thread::get_id();
  EXPECT_TRUE(session.HeardOn(INTERNET_STATUS_SENDING_REQUEST, me));
  EXPECT_TRUE(session.HeardOn(INTERNET_STATUS_RECEIVING_RESPONSE, me));
  EXPECT_TRUE(session.HeardOn(INTERNET_STATUS_RESPONSE_RECEIVED, me));
  for (const auto& each : session.heard()) EXPECT_EQ(each.context, kContext);

  delete file;
  delete connection;
}

TEST(InternetClassesTest, FailuresThrowTheLayersErrorWithTheContext) {
  CInternetSession session("Agent", kContext, INTERNET_OPEN_TYPE_DIRECT);
  ASSERT_TRUE(session.SetOption(INTERNET_OPTION_CONNECT_RETRIES, DWORD{0}));
  const platform::testing::RefusedLoopbackPort nobody;
  const std::uint16_t port = nobody.port();
  struct Case {
    const char* what;
    std::function<void()> call;
    DWORD error;
  };
  CHttpConnection* kept = nullptr;
  const Case cases[] = {
      {"a user name for the connection",
       [&] { delete session.GetHttpConnection("127.0.0.1", port, "alice", "secret"); }, ERROR_INVALID_PARAMETER},
      {"a host that is none", [&] { delete session.GetHttpConnection("bad host", port); },
       ERROR_INTERNET_INVALID_URL},
      {"an object name with a blank",
       [&] {
         kept = session.GetHttpConnection("127.0.0.1", port);
         delete kept->OpenRequest("GET", "/a b", nullptr, 1, nullptr, nullptr, 0);
       },
       ERROR_INTERNET_INVALID_URL},
      {"a refused connection",
       [&] {
         std::unique_ptr<CHttpFile> file(kept->OpenRequest("GET", "/", nullptr, 1, nullptr, nullptr, 0));
         file->SendRequest();
       },
       ERROR_INTERNET_CANNOT_CONNECT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [error, context] = ThrownBy(c.call);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(context, kContext);
  }
  delete kept;
  session.Close();
  EXPECT_EQ(ThrownBy([&] { delete session.GetHttpConnection("127.0.0.1", port); }).first, ERROR_INVALID_HANDLE)
      << "a closed session makes no connection";
}

TEST(InternetClassesTest, ClosingTheSessionFromAnotherThreadEndsABlockedRead) {
  ScriptedServer server({PeerScript::Mode::kDrip, "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n",
                         std::chrono::milliseconds(kLongMs)});
  CRecordingSession session;
  ASSERT_TRUE(session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kLongMs));
  ASSERT_TRUE(session.EnableStatusCallback());
  std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection("127.0.0.1", server.port()));
  std::unique_ptr<CHttpFile> file(connection->OpenRequest("GET", "/", nullptr, 1, nullptr, nullptr, 0));
  file->SendRequest();

  // The closer waits until the read below waits for bytes.
  std::mutex lock;
  std::condition_variable waiting_cv;
  bool waiting = false;
  session.hook_ = [&](DWORD status) {
    if (status != INTERNET_STATUS_RECEIVING_RESPONSE) return;
    std::lock_guard<std::mutex> hold(lock);
    waiting = true;
    waiting_cv.notify_all();
  };
  std::thread::id closer_id;
  std::thread closer([&] {
    closer_id = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(lock);
    if (waiting_cv.wait_for(hold, std::chrono::milliseconds(kLongMs), [&] { return waiting; })) {
      InternetCloseHandle(session);
    }
  });
  char buffer[16];
  const auto [error, context] = ThrownBy([&] {
    while (file->Read(buffer, sizeof buffer) != 0) {
    }
  });
  closer.join();
  session.hook_ = nullptr;
  EXPECT_EQ(error, ERROR_INTERNET_OPERATION_CANCELLED);
  EXPECT_EQ(context, kContext);
  EXPECT_TRUE(session.HeardOn(INTERNET_STATUS_HANDLE_CLOSING, closer_id))
      << "the closing thread's notifications reach the session too";
  file->Close();
  file->Close();
  session.Close();
  session.Close();
}

struct MessageCase {
  DWORD error;
  bool has_text;
};
constexpr MessageCase kMessageCases[] = {
    {ERROR_INTERNET_TIMEOUT, true},
    {ERROR_INTERNET_OPERATION_CANCELLED, true},
    {ERROR_INTERNET_CONNECTION_RESET, true},
    {ERROR_HTTP_INVALID_SERVER_RESPONSE, true},
    {ERROR_INTERNET_CANNOT_CONNECT, true},
    {ERROR_INTERNET_SEC_CERT_CN_INVALID, true},
    {ERROR_INTERNET_SEC_CERT_DATE_INVALID, true},
    {ERROR_INTERNET_INVALID_CA, true},
    {ERROR_INTERNET_SEC_INVALID_CERT, true},
    {ERROR_INTERNET_SECURITY_CHANNEL_ERROR, true},
    {ERROR_INTERNET_NAME_NOT_RESOLVED, true},
    {ERROR_INTERNET_INVALID_URL, true},
    {13, false},
    {0, false},
    {12999, false},
};

TEST(InternetClassesTest, AnInternetExceptionHasTheTextOfItsWinInetError) {
  std::vector<std::u16string> texts;
  for (const MessageCase& c : kMessageCases) {
    SCOPED_TRACE(c.error);
    const CInternetException exception(c.error);
    WCHAR buffer[256] = {u'x'};
    UINT help = 99;
    EXPECT_EQ(exception.GetErrorMessage(buffer, 256, &help), c.has_text ? TRUE : FALSE);
    EXPECT_EQ(help, 0u);
    EXPECT_EQ(std::u16string(buffer).empty(), !c.has_text);
    if (c.has_text) texts.emplace_back(buffer);
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end()) << "each code has a text of its own";

  const CInternetException timeout(ERROR_INTERNET_TIMEOUT);
  WCHAR small[6];
  EXPECT_TRUE(timeout.GetErrorMessage(small, 6));
  EXPECT_EQ(std::u16string(small), u"The r") << "cut to the buffer, terminated";
}

}  // namespace
