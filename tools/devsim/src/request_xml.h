// RequestXml: a request document read by libxml2, a parser independent of
// the client's, into elements with their names, texts and children.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

struct XmlElement {
  std::string name;
  std::string text;  // the element's own character data (text and CDATA), as UTF-8
  std::vector<XmlElement> children;

  // The first child named `name`; null when none.
  const XmlElement* Child(std::string_view name) const;
  // The text of the element at `path` below this one ("PARAM/USER_NAME");
  // nullopt when there is none.
  std::optional<std::string> TextAt(std::string_view path) const;
};

// ParseRequestXml reads a whole document; nullopt with libxml2's message in
// `error` when it is not well-formed. No network access, no DTD, no entity
// expansion beyond the predefined ones.
std::optional<XmlElement> ParseRequestXml(std::string_view bytes, std::string& error);

}  // namespace devsim
