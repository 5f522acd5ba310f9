// The words of the control pipe and the names of both send-dialog pipes.
//
// The control pipe carries UTF-16LE words without a terminator, one word per
// write; the job pipe carries the send dialog's messages (job_pipe_server.h).
#pragma once

#include <string_view>

namespace harlune {

inline constexpr char16_t kControlPipeName[] = u"DorviskDlgRun";
inline constexpr char16_t kJobPipeName[] = u"norvanesvc";

// The plug-in's word table, in its order.
inline constexpr std::u16string_view kWordNotRun = u"NOT RUN";
inline constexpr std::u16string_view kWordRun = u"RUN";
inline constexpr std::u16string_view kWordRunOk = u"RUN OK";
inline constexpr std::u16string_view kWordRunNg = u"RUN NG";
inline constexpr std::u16string_view kWordSimpleOk = u"SIMPLE OK";
inline constexpr std::u16string_view kWordSimpleNg = u"SIMPLE NG";
inline constexpr std::u16string_view kWordThreadExit = u"THREAD EXIT";
inline constexpr std::u16string_view kWordConnectExit = u"CONNECT EXIT";
inline constexpr std::u16string_view kWordGetUserInfo = u"GET USERINFO";

inline constexpr std::u16string_view kPipeWords[] = {
    kWordNotRun, kWordRun, kWordRunOk, kWordRunNg, kWordSimpleOk, kWordSimpleNg,
    kWordThreadExit, kWordConnectExit, kWordGetUserInfo,
};

// The longest word in bytes: a control-pipe read takes no more than this,
// so two words written back to back are never read as one.
inline constexpr std::size_t kLongestWordBytes = 12 * 2;

}  // namespace harlune
