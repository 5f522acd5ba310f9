#include "platform/kernel/file_find.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/path.h"
#include "platform/base/unicode.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"

namespace platform {
namespace {

using internal::GuardExport;

char16_t FoldUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// A pattern as Windows matches it: '?' and some '*' and '.' take their DOS
// meanings, by their neighbours.
//   kStar       any run of characters
//   kDosStar    '*' before a '.': any run that does not take the name's last '.'
//   kDosQuestion '?': one character other than '.'; at a '.' or the end of the
//               name it matches nothing, for the whole run of '?'s
//   kDosDot     '.' before '?' or '*', or last: a '.', or nothing at the end of the name
enum class TokenKind { kLiteral, kStar, kDosStar, kDosQuestion, kDosDot };
struct Token {
  TokenKind kind;
  char16_t literal;
};

std::vector<Token> CompilePattern(std::u16string_view pattern) {
  std::vector<Token> tokens;
  tokens.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : u'\0';
    bool last = i + 1 == pattern.size();
    if (c == u'?') {
      tokens.push_back({TokenKind::kDosQuestion, 0});
    } else if (c == u'*') {
      tokens.push_back({next == u'.' ? TokenKind::kDosStar : TokenKind::kStar, 0});
    } else if (c == u'.' && (last || next == u'?' || next == u'*')) {
      tokens.push_back({TokenKind::kDosDot, 0});
    } else {
      tokens.push_back({TokenKind::kLiteral, FoldUpper(c)});
    }
  }
  return tokens;
}

// The search's results, taken when it starts.
class FindObject final : public KernelObject {
 public:
  explicit FindObject(std::vector<WIN32_FIND_DATAW> results) : results_(std::move(results)) {}

  // Copies the next result; false at the end.
  bool Next(WIN32_FIND_DATAW& out) {
    std::lock_guard guard(lock_);
    if (next_ >= results_.size()) return false;
    out = results_[next_++];
    return true;
  }

 private:
  std::mutex lock_;
  std::vector<WIN32_FIND_DATAW> results_;
  std::size_t next_ = 0;
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

bool IsDotEntry(std::u16string_view name) { return name == u"." || name == u".."; }

// "." and ".." first, as Windows lists them; then the names in the order of
// their upper-case forms, as NTFS keeps a folder.
bool ListsBefore(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
  std::u16string_view x = WideView(a.cFileName);
  std::u16string_view y = WideView(b.cFileName);
  if (IsDotEntry(x) || IsDotEntry(y)) return IsDotEntry(x) && (!IsDotEntry(y) || x.size() < y.size());
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                      [](char16_t l, char16_t r) { return FoldUpper(l) < FoldUpper(r); });
}

WIN32_FIND_DATAW FindDataOf(std::u16string_view name, const FileFacts& facts) {
  WIN32_FIND_DATAW data{};
  data.dwFileAttributes = facts.attributes;
  data.ftCreationTime = facts.creation;
  data.ftLastAccessTime = facts.last_access;
  data.ftLastWriteTime = facts.last_write;
  data.nFileSizeHigh = static_cast<DWORD>(facts.size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(facts.size & 0xFFFFFFFFu);
  name.copy(data.cFileName, std::min<std::size_t>(name.size(), MAX_PATH - 1));
  return data;
}

HANDLE FailHandle(DWORD code) {
  SetLastError(code);
  return INVALID_HANDLE_VALUE;
}

HANDLE StartFind(std::u16string_view request, WIN32_FIND_DATAW& first) {
  if (request.empty()) return FailHandle(ERROR_PATH_NOT_FOUND);
  PathSplit split = SplitPath(request);
  if (split.folder.find_first_of(u"*?") != std::u16string_view::npos) return FailHandle(ERROR_INVALID_NAME);
  if (split.file_name.empty()) return FailHandle(ERROR_FILE_NOT_FOUND);

  std::filesystem::path folder = split.folder.empty() ? std::filesystem::path(".") : ToPath(split.folder);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // The folder itself is what is missing.
    internal::SetLastErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
    return INVALID_HANDLE_VALUE;
  }
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    int err = errno;
    ::close(fd);
    internal::SetLastErrorFromErrno(err);
    return INVALID_HANDLE_VALUE;
  }

  std::vector<WIN32_FIND_DATAW> results;
  while (const dirent* entry = ::readdir(dir.get())) {
    // A name this layer cannot give back exactly is left out, so that no
    // caller acts on a file it cannot name.
    auto name = Utf8ToUtf16Strict(entry->d_name);
    if (!name || !MatchesFindPattern(split.file_name, *name)) continue;
    auto facts = QueryFileFacts(::dirfd(dir.get()), entry->d_name);
    if (!facts) continue;  // gone since the folder was read
    results.push_back(FindDataOf(*name, *facts));
  }
  if (results.empty()) return FailHandle(ERROR_FILE_NOT_FOUND);
  std::sort(results.begin(), results.end(), ListsBefore);

  auto search = std::make_shared<FindObject>(std::move(results));
  search->Next(first);
  HANDLE handle = InsertHandle(std::move(search));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

}  // namespace

bool MatchesFindPattern(std::u16string_view pattern, std::u16string_view name) {
  const std::vector<Token> tokens = CompilePattern(pattern);
  const std::size_t n_end = name.size();
  const std::size_t last_dot = name.rfind(u'.');
  // matches[n]: the tokens from p on match the name from n on. Rows run from
  // the last token back; a run of '?'s that gives way at a '.' or the end
  // needs the row after the run, kept in `after_run`.
  std::vector<char> next(n_end + 1, 0), row(n_end + 1, 0), after_run;
  next[n_end] = 1;
  for (std::size_t p = tokens.size(); p-- > 0;) {
    const Token& token = tokens[p];
    if (token.kind == TokenKind::kDosQuestion &&
        (p + 1 == tokens.size() || tokens[p + 1].kind != TokenKind::kDosQuestion)) {
      after_run = next;
    }
    for (std::size_t n = n_end + 1; n-- > 0;) {
      const bool more = n < n_end;
      const char16_t c = more ? name[n] : u'\0';
      bool match = false;
      switch (token.kind) {
        case TokenKind::kLiteral: match = more && FoldUpper(c) == token.literal && next[n + 1]; break;
        case TokenKind::kStar: match = next[n] || (more && row[n + 1]); break;
        case TokenKind::kDosStar: match = next[n] || (more && n != last_dot && row[n + 1]); break;
        case TokenKind::kDosQuestion: match = (!more || c == u'.') ? after_run[n] : next[n + 1]; break;
        case TokenKind::kDosDot: match = more ? (c == u'.' && next[n + 1]) : next[n]; break;
      }
      row[n] = match;
    }
    std::swap(row, next);
  }
  return next[0] != 0;
}

}  // namespace platform

using namespace platform;

extern "C" {

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (!lpFileName || !lpFindFileData) return FailHandle(ERROR_INVALID_PARAMETER);
  return GuardExport(INVALID_HANDLE_VALUE, [&] { return StartFind(WideView(lpFileName), *lpFindFileData); });
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  auto search = LookupHandleAs<FindObject>(hFindFile);
  if (!search) return FALSE;
  if (!lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!search->Next(*lpFindFileData)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (!LookupHandleAs<FindObject>(hFindFile)) return FALSE;
  return CloseHandle(hFindFile);
}

}  // extern "C"
