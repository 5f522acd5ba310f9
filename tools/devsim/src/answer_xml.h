// AnswerXml: the XML documents the device answers with, written as the
// device writes them: a declaration line, then the elements on one line,
// texts escaped (XML 1.0 2.4).
#pragma once

#include <string>
#include <string_view>

namespace devsim {

class AnswerXml {
 public:
  // Opens the root element `root`.
  explicit AnswerXml(std::string_view root);

  AnswerXml& Begin(std::string_view name);
  AnswerXml& End();
  AnswerXml& Element(std::string_view name, std::string_view text);
  // The finished document, every open element closed.
  std::string Finish();

 private:
  std::string text_;
  std::string open_[8];
  int depth_ = 0;
};

// `text` with & < > " ' as entities.
std::string EscapeXmlText(std::string_view text);

}  // namespace devsim
