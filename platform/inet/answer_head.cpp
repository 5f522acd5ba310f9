// AnswerHead: status line (RFC 9112 4) and field lines (RFC 9112 5).
#include "answer_head.h"

namespace platform::inet {
namespace {

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void AnswerHead::Reset() {
  complete_ = false;
  in_head_ = false;
  status_line_.clear();
  version_.clear();
  status_code_ = 0;
  status_text_.clear();
  fields_.clear();
}

bool AnswerHead::ParseStatusLine(std::string_view line) {
  // HTTP-version SP 3DIGIT SP [reason-phrase]
  if (line.size() < 12 || !line.starts_with("HTTP/") || !IsDigit(line[5]) || line[6] != '.' || !IsDigit(line[7]) ||
      line[8] != ' ' || !IsDigit(line[9]) || !IsDigit(line[10]) || !IsDigit(line[11])) {
    return false;
  }
  if (line.size() > 12 && line[12] != ' ') return false;
  status_line_ = std::string(line);
  version_ = std::string(line.substr(0, 8));
  status_code_ = static_cast<DWORD>((line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0'));
  status_text_ = line.size() > 13 ? std::string(line.substr(13)) : std::string();
  return true;
}

AnswerHead::Step AnswerHead::AddLine(std::string_view raw) {
  total_bytes_ += raw.size();
  if (total_bytes_ > kMaxAnswerHeadBytes) return Step::kInvalid;
  const std::string_view line = WithoutLineEnd(raw);

  if (!in_head_) {
    Reset();
    if (!ParseStatusLine(line)) return Step::kInvalid;
    in_head_ = true;
    return Step::kMore;
  }
  if (line.empty()) {
    in_head_ = false;
    // An interim answer (100 Continue and the like) is followed by the real one.
    if (status_code_ >= 100 && status_code_ < 200) return Step::kMore;
    complete_ = true;
    return Step::kComplete;
  }
  if (line.front() == ' ' || line.front() == '\t') {
    // An obsolete folded line continues the field before it.
    if (fields_.empty()) return Step::kInvalid;
    fields_.back().value += " " + std::string(TrimBlanks(line));
    return Step::kMore;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return Step::kInvalid;
  fields_.push_back({std::string(TrimBlanks(line.substr(0, colon))), std::string(TrimBlanks(line.substr(colon + 1)))});
  return Step::kMore;
}

std::string AnswerHead::RawText() const { return status_line_ + "\r\n" + HeaderBlockText(fields_) + "\r\n"; }

}  // namespace platform::inet
