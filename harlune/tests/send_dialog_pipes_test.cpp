/*
 * Tests the pipes between the send dialog, its watch thread and the spooler side. The job pipe
 * carries fax-parameter and job-type messages, and the control pipe carries the words that frame
 * each step. Each test makes the server end itself, with CreateNamedPipeW or PipeServerCreate. It
 * plays the other end on a thread or in a child process chosen by role name, then checks what the
 * reading functions return. A separate test runs the page-image library's block builders and
 * checks that every block they make passes IsAcceptableFaxBlock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "brimlet/fax_block.h"
#include "control_pipe.h"
#include "fax_block_check.h"
#include "job_pipe_server.h"
#include "pipe_words.h"
#include "platform/base/last_error.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/named_pipe.h"
#include "sync_test_child.h"
#include "temp_machine_root.h"

namespace harlune {
namespace {

// Full local path of the job pipe; clients open it through kJobPipeName, so both must name the
// same pipe for any test here to connect.
constexpr char16_t kJobPipePath[] = u"\\\\.\\pipe\\norvanesvc";

HANDLE CreateJobPipeServer() {
  // Type and mode flags of 0 give a byte-stream pipe; the buffer sizes of 0 leave the defaults,
  // and a failure returns INVALID_HANDLE_VALUE, which every caller asserts against.
  return CreateNamedPipeW(kJobPipePath, PIPE_ACCESS_DUPLEX, 0, kPipeMaxInstances, 0, 0, kPipeDefaultTimeoutMs,
                          nullptr);
}

bool WriteBytes(HANDLE pipe, std::string_view bytes) {
  DWORD written = 0;
  // A short write counts as failure, so a true result means every byte of `bytes` went out.
  return WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
}

// PJL lines of exactly `size` bytes, as the send dialog writes them.
std::string FaxBlockOf(std::size_t size) {
  std::string block;
  const std::string line_start = "@PJL SET FAXNUMBER=\"";
  while (block.size() < size) {
    std::size_t room = size - block.size();
    std::size_t digits = std::min<std::size_t>(room - line_start.size() - 3, 40);
    // Each line is 23 bytes plus its digits, 63 bytes with 40 digits; once fewer than 74 bytes
    // remain, the last line takes them all, so 10000 gives 158 full lines (9954 bytes) and a last
    // line of 23 digits (46 bytes).
    if (room < line_start.size() + 3 + 1 + 50) digits = room - line_start.size() - 3;
    block += line_start + std::string(digits, '7') + "\"\r\n";
  }
  return block;
}

// The send dialog's side of a fax-parameter message, each part in its own
// write, the block in writes of at most 4096 bytes.
bool WriteFaxMessage(HANDLE pipe, const std::string& block) {
  // Header, count line and block go in separate writes, so the reader has to gather one message
  // from several reads.
  if (!WriteBytes(pipe, "Ok\r\n") || !WriteBytes(pipe, std::to_string(block.size()) + "\r\n")) return false;
  // A 5000-byte block goes out as 4096 and 904 bytes.
  for (std::size_t at = 0; at < block.size(); at += 4096) {
    if (!WriteBytes(pipe, std::string_view(block).substr(at, 4096))) return false;
  }
  return true;
}

HANDLE OpenJobPipe() { return PipeClientCreate(nullptr, kJobPipeName, nullptr); }

// The send-dialog program in a process of its own: writes the fax message.
int PlaySendDialog(const std::vector<std::string>& args) {
  // Exit codes 2 (no pipe) and 3 (failed write) let the parent's Wait tell the failures apart;
  // args.at(0) is the block size in decimal.
  HANDLE pipe = OpenJobPipe();
  if (pipe == INVALID_HANDLE_VALUE) return 2;
  if (!WriteFaxMessage(pipe, FaxBlockOf(std::stoul(args.at(0))))) return 3;
  CloseHandle(pipe);
  return 0;
}

constexpr platform::testing::ChildRole kChildRoles[] = {{"send-dialog", PlaySendDialog}};
// The initialiser runs before any test, so a child started with the role "send-dialog" can be
// routed to PlaySendDialog; the value itself is not used.
[[maybe_unused]] const bool kRolesHooked = platform::testing::RunChildRoleIfAsked(kChildRoles);

class SendDialogPipes : public ::testing::Test {
 protected:
  platform::testing::TempMachineRoot root_;
};

TEST_F(SendDialogPipes, FaxBlockOfTenThousandBytesArrivesWhole) {
  // The server exists before the dialog thread starts, so that thread's single OpenJobPipe finds
  // it.
  HANDLE server = CreateJobPipeServer();
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const std::string block = FaxBlockOf(10000);
  ASSERT_EQ(block.size(), 10000u);
  // The block is checked before the exchange, so a block the check refuses is not mistaken for a
  // fault in the transfer.
  ASSERT_TRUE(IsAcceptableFaxBlock({reinterpret_cast<const BYTE*>(block.data()), block.size()}));
  std::thread dialog([&] {
    HANDLE pipe = OpenJobPipe();
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WriteFaxMessage(pipe, block));  // 4096, 4096 and 1808 bytes
    CloseHandle(pipe);
  });
  ConnectNamedPipe(server, nullptr);
  std::vector<BYTE> received;
  EXPECT_EQ(ReadFaxBlockMessage(server, received), JobPipeRead::kTaken);
  // Joining before the comparison and the close lets every write of the client finish first.
  dialog.join();
  // The read consumes the Ok and count lines, so `received` holds the block alone.
  EXPECT_EQ(std::string(received.begin(), received.end()), block);
  CloseHandle(server);
}

TEST_F(SendDialogPipes, FaxBlockFromAnotherProcess) {
  HANDLE server = CreateJobPipeServer();
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  // The child starts after the server exists and writes a block built by the same FaxBlockOf, here
  // of 5000 bytes.
  platform::testing::TestChild dialog("send-dialog", {"5000"});
  ASSERT_TRUE(dialog.started());
  ConnectNamedPipe(server, nullptr);
  std::vector<BYTE> received;
  EXPECT_EQ(ReadFaxBlockMessage(server, received), JobPipeRead::kTaken);
  EXPECT_EQ(std::string(received.begin(), received.end()), FaxBlockOf(5000));
  // Wait gives the child's exit code; 0 means it opened the pipe and wrote the whole message.
  EXPECT_EQ(dialog.Wait(), 0);
  CloseHandle(server);
}

// A program that connects, begins its message and then neither writes nor
// closes does not hold the job's wait beyond its limit.
TEST_F(SendDialogPipes, StalledMessageEndsAtTheLimit) {
  std::promise<HANDLE> connected;
  std::thread dialog([&] {
    // The pipe is made inside RecvPjlFaxCmd on the other thread, so the client keeps trying until
    // it appears.
    HANDLE pipe = OpenJobPipe();
    while (pipe == INVALID_HANDLE_VALUE) pipe = OpenJobPipe();
    WriteBytes(pipe, "Ok\r\n");
    // The handle is passed out still open, so the read ends without the client ever closing.
    connected.set_value(pipe);
  });
  // The promise is shared with the detached thread, so a late set_value, after the 60-second wait
  // has given up, still finds it alive.
  auto received = std::make_shared<std::promise<BOOL>>();
  std::future<BOOL> result = received->get_future();
  std::thread([received] {
    JobPipeInstance instance;
    received->set_value(RecvPjlFaxCmd(instance, {0, 300}));
  }).detach();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the read outlived its limit";
  EXPECT_FALSE(result.get());
  dialog.join();
  // The client's handle closes only after the read has returned.
  CloseHandle(connected.get_future().get());
}

TEST_F(SendDialogPipes, RefusedFaxMessagesHandNothingOn) {
  struct Case {
    const char* what;
    std::string_view bytes;
  };
  // 23 bytes of block: a line that would reset the device in mid-job.
  static const std::string kEsc = std::string("Ok\r\n23\r\n@PJL SET FAXNUMBER=\x1b" "E\r\n");
  // Where a case is about the block's content, its count equals the block's length (22 for "@PJL
  // SET FAXNUMBER=1\r\n"), so only the named fault is left to refuse.
  const Case kCases[] = {
      {"cancel", "Cancel"},
      {"count 0", "Ok\r\n0\r\n"},
      {"count not decimal", "Ok\r\n1x\r\n@"},
      {"count beyond the largest block", "Ok\r\n99999999999\r\n"},
      {"count line without end", "Ok\r\n123456789012345"},
      {"no line end after Ok", "Okay\r\n"},
      {"block shorter than its count", "Ok\r\n40\r\n@PJL SET FAXNUMBER=1\r\n"},
      {"bytes beyond the count", "Ok\r\n22\r\n@PJL SET FAXNUMBER=1\r\n@PJL"},
      {"block that is no PJL line", "Ok\r\n6\r\nhello\n"},
      {"lone line feed inside the block", "Ok\r\n46\r\n@PJL SET FAXNUMBER=1\n@PJL SET COVERPAGE = ON\r\n"},
      {"escape inside the block", kEsc},
      // Lines of the job that the driver writes itself, or that end it.
      {"end of the job inside the block", "Ok\r\n32\r\n@PJL SET FAXNUMBER=1\r\n@PJL EOJ\r\n"},
      {"a digest of the sender's own", "Ok\r\n26\r\n@PJL SET DIGEST=0a1b2c3d\r\n"},
      {"another language", "Ok\r\n25\r\n@PJL ENTER LANGUAGE=PCL\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    HANDLE server = CreateJobPipeServer();
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    // This OpenJobPipe does not retry, so the server must already exist.
    HANDLE client = OpenJobPipe();
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    ConnectNamedPipe(server, nullptr);
    EXPECT_TRUE(WriteBytes(client, c.bytes));
    CloseHandle(client);  // a reader that waits for more ends when the program does
    std::vector<BYTE> received;
    // Any result other than kTaken passes; which refusal comes back is not checked here, and
    // neither is `received`.
    EXPECT_NE(ReadFaxBlockMessage(server, received), JobPipeRead::kTaken);
    CloseHandle(server);
  }
}

// Every line the page-image library writes into a block passes the check:
// each report and format, the cover page on and off, and each kind of
// destination, typed (with names) and from the address book.
TEST_F(SendDialogPipes, BlocksThePageImageLibraryBuildsAreAccepted) {
  struct Case {
    const char* what;
    int report;
    int format;
    BOOL cover;
    int type;
  };
  constexpr Case kCases[] = {
      {"report on, TIFF, no cover, typed fax", 0, 0, FALSE, FAXPARAM_FAX},
      {"report off, TIFF-S, cover, typed TO", 1, 1, TRUE, FAXPARAM_TO},
      {"PDF, cover, typed CC", 0, 2, TRUE, FAXPARAM_CC},
      {"typed BCC", 1, 0, FALSE, FAXPARAM_BCC},
      {"fax from the address book", 0, 0, TRUE, FAXPARAM_BOOK_FAX},
      {"TO from the address book", 0, 1, FALSE, FAXPARAM_BOOK_TO},
      {"CC from the address book", 1, 2, TRUE, FAXPARAM_BOOK_CC},
      {"BCC from the address book", 0, 0, FALSE, FAXPARAM_BOOK_BCC},
  };
  // copy adds no terminator, so the zeroed entries end each shorter field; the second entry has
  // only an ID and an address.
  __TAG_ADDRESSTABLE entries[2] = {};
  std::u16string_view(u"00012").copy(entries[0].ID, 8);
  std::u16string_view(u"0312345678").copy(entries[0].Address, 50);
  std::u16string_view(u"Norvane").copy(entries[0].Company, 50);
  std::u16string_view(u"Tanaka").copy(entries[0].Name, 30);
  std::u16string_view(u"00013").copy(entries[1].ID, 8);
  std::u16string_view(u"bob@example.com").copy(entries[1].Address, 50);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The two passes of the send dialog: count, then fill.
    auto build = [&](FaxPool* pool) {
      DWORD total = SetPjlCmdFAX(pool, c.report, c.format, c.cover, 3, u"Quarterly report", u"Figures\r\nattached");
      LONG index = 0;
      total += SetPjlCmdFAXParam(pool, c.type, entries, 2, &index, FAXPARAM_FIRST_CALL | FAXPARAM_LAST_CALL, TRUE);
      return total;
    };
    FaxPool pool{};
    // The first pass runs on an empty pool, and its total sizes the buffer that the second pass
    // fills.
    ASSERT_TRUE(CreatePjlCmdFAXBuffer(&pool, build(&pool)));
    build(&pool);
    // On failure the block's text is printed to show the refused line.
    EXPECT_TRUE(IsAcceptableFaxBlock({pool.lpData, pool.used}))
        << std::string(reinterpret_cast<const char*>(pool.lpData), pool.used);
    FreePjlCmdFAXBuffer(&pool);
  }
}

TEST_F(SendDialogPipes, JobTypeMessages) {
  struct Case {
    const char* what;
    std::string_view bytes;
    bool taken;
    LONG job_type;
    LONG submit_doc_list;
  };
  // Lengths are given explicitly because of the \x00 bytes. The two bytes after the count of 2 are
  // the job type and the sent-list flag; in these cases type 4 and flag 2 are refused.
  constexpr Case kCases[] = {
      {"save in the user box with the sent list", std::string_view("Ok\r\n2\r\n\x01\x01", 9), true, 1, 1},
      {"send", std::string_view("Ok\r\n2\r\n\x00\x00", 9), true, 0, 0},
      {"register as cover page", std::string_view("Ok\r\n2\r\n\x03\x00", 9), true, 3, 0},
      {"cancel", "Cancel", false, 0, 0},
      {"count other than 2", std::string_view("Ok\r\n3\r\n\x01\x01\x01", 10), false, 0, 0},
      {"job type out of range", std::string_view("Ok\r\n2\r\n\x04\x00", 9), false, 0, 0},
      {"sent-list flag out of range", std::string_view("Ok\r\n2\r\n\x01\x02", 9), false, 0, 0},
      {"one byte short", std::string_view("Ok\r\n2\r\n\x01", 8), false, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    HANDLE server = CreateJobPipeServer();
    HANDLE client = OpenJobPipe();
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    ConnectNamedPipe(server, nullptr);
    EXPECT_TRUE(WriteBytes(client, c.bytes));
    CloseHandle(client);
    // Both fields start at 7, so a taken case shows that the read wrote each of them.
    JobTypeChoice choice{7, 7};
    EXPECT_EQ(ReadJobTypeMessage(server, choice) == JobPipeRead::kTaken, c.taken);
    if (c.taken) {
      EXPECT_EQ(choice.job_type, c.job_type);
      EXPECT_EQ(choice.submit_doc_list, c.submit_doc_list);
    }
    CloseHandle(server);
  }
}

TEST_F(SendDialogPipes, ControlPipeWordsAreFramedByTheWords) {
  const char16_t suffix[] = u"192.168.1.20";
  std::thread watch([&] {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    // The server may not exist yet: the watch thread tries again.
    while ((pipe = PipeClientCreate(nullptr, kControlPipeName, suffix)) == INVALID_HANDLE_VALUE) std::this_thread::yield();
    ControlPipeReader reader(pipe, ControlPipeSide::kWatchThread);
    EXPECT_TRUE(PipeReadChk(reader, kWordRun));
    // Two words in one write: the spooler side still reads two words.
    EXPECT_TRUE(PipeWrite(pipe, std::u16string(kWordSimpleOk) + std::u16string(kWordRunOk)));
    CloseHandle(pipe);
  });
  HANDLE server = PipeServerCreate(kControlPipeName, suffix, 5);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(PipeWrite(server, kWordRun));
  ControlPipeReader reader(server, ControlPipeSide::kSpooler);
  // The spooler-side reader splits the single write into two words, returned in the order they
  // were written.
  EXPECT_TRUE(PipeReadChk(reader, kWordSimpleOk));
  EXPECT_TRUE(PipeReadChk(reader, kWordRunOk));
  std::u16string word;
  EXPECT_FALSE(reader.ReadWord(word));  // the watch thread closed
  watch.join();
  PipeClose(server);
}

TEST_F(SendDialogPipes, RunOkWithoutSimpleOkIsNoSimpleOk) {
  std::thread watch([] {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    while ((pipe = PipeClientCreate(nullptr, kControlPipeName, u"HOST")) == INVALID_HANDLE_VALUE) std::this_thread::yield();
    EXPECT_TRUE(PipeWrite(pipe, kWordRunOk));
    CloseHandle(pipe);
  });
  HANDLE server = PipeServerCreate(kControlPipeName, u"HOST", 5);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  ControlPipeReader reader(server, ControlPipeSide::kSpooler);
  // The reader does not skip ahead to a later word: a lone RUN OK fails the check for SIMPLE OK.
  EXPECT_FALSE(PipeReadChk(reader, kWordSimpleOk));
  watch.join();
  PipeClose(server);
}

TEST_F(SendDialogPipes, ServerWithoutClientGivesUpAndLeavesNoPipe) {
  // With 0 and no client, the server gives up and returns INVALID_HANDLE_VALUE.
  EXPECT_EQ(PipeServerCreate(kControlPipeName, u"NOBODY", 0), INVALID_HANDLE_VALUE);
  // Nothing of the server stays: a client finds no pipe.
  EXPECT_EQ(PipeClientCreate(nullptr, kControlPipeName, u"NOBODY"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(SendDialogPipes, ClientNamesOfTheServer) {
  root_.WriteMachineIni("ComputerName=FAXHOST\n");
  // This is the name kControlPipeName takes with the suffix "S"; the machine root makes this
  // machine FAXHOST.
  HANDLE server = CreateNamedPipeW(u"\\\\.\\pipe\\DorviskDlgRun_S", PIPE_ACCESS_DUPLEX, 0, 10, 0, 0, 100, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  struct Case {
    const char16_t* server;
    bool opens;
  };
  // The server may be omitted, empty, or this machine's name with or without a leading \\; any
  // other name is refused with ERROR_BAD_NETPATH.
  constexpr Case kCases[] = {{nullptr, true}, {u"", true}, {u"FAXHOST", true}, {u"\\\\FAXHOST", true},
                             {u"OTHER", false}, {u"\\\\OTHER", false}};
  for (const Case& c : kCases) {
    HANDLE client = PipeClientCreate(c.server, kControlPipeName, u"S");
    EXPECT_EQ(client != INVALID_HANDLE_VALUE, c.opens);
    if (client != INVALID_HANDLE_VALUE) {
      // Only one instance exists, so each opened client is connected and then disconnected,
      // freeing the instance for the next case.
      ConnectNamedPipe(server, nullptr);
      DisconnectNamedPipe(server);
      CloseHandle(client);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);
    }
  }
  CloseHandle(server);
}

}  // namespace
}  // namespace harlune
