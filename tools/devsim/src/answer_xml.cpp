// AnswerXml.
#include "answer_xml.h"

#include <stdexcept>

namespace devsim {

std::string EscapeXmlText(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

AnswerXml::AnswerXml(std::string_view root) : text_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") { Begin(root); }

AnswerXml& AnswerXml::Begin(std::string_view name) {
  if (depth_ == static_cast<int>(std::size(open_))) throw std::logic_error("answer nested too deep");
  open_[depth_++] = std::string(name);
  text_ += "<" + std::string(name) + ">";
  return *this;
}

AnswerXml& AnswerXml::End() {
  if (depth_ > 0) text_ += "</" + open_[--depth_] + ">";
  return *this;
}

AnswerXml& AnswerXml::Element(std::string_view name, std::string_view text) {
  text_ += "<" + std::string(name) + ">" + EscapeXmlText(text) + "</" + std::string(name) + ">";
  return *this;
}

std::string AnswerXml::Finish() {
  while (depth_ > 0) End();
  return text_ + "\r\n";
}

}  // namespace devsim
