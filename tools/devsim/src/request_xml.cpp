// ParseRequestXml on libxml2's tree reader.
#include "request_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace devsim {
namespace {

// Elements deeper than this are not a device request.
constexpr int kMaxDepth = 64;

bool Convert(const xmlNode* node, XmlElement& element, int depth) {
  if (depth > kMaxDepth) return false;
  element.name = reinterpret_cast<const char*>(node->name);
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (child->content) element.text += reinterpret_cast<const char*>(child->content);
    } else if (child->type == XML_ELEMENT_NODE) {
      if (!Convert(child, element.children.emplace_back(), depth + 1)) return false;
    }
  }
  return true;
}

}  // namespace

const XmlElement* XmlElement::Child(std::string_view wanted) const {
  for (const auto& child : children) {
    if (child.name == wanted) return &child;
  }
  return nullptr;
}

std::optional<std::string> XmlElement::TextAt(std::string_view path) const {
  const XmlElement* at = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    at = at->Child(path.substr(0, slash));
    if (!at) return std::nullopt;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return at->text;
}

std::optional<XmlElement> ParseRequestXml(std::string_view bytes, std::string& error) {
  if (bytes.size() > INT_MAX) {
    error = "the document is too large";
    return std::nullopt;
  }
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
      xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "request.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      &xmlFreeDoc);
  if (!document) {
    const xmlError* last = xmlGetLastError();
    error = last && last->message ? last->message : "not well-formed";
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return std::nullopt;
  }
  const xmlNode* root = xmlDocGetRootElement(document.get());
  XmlElement element;
  if (!root || !Convert(root, element, 0)) {
    error = "no root element, or elements nested too deep";
    return std::nullopt;
  }
  return element;
}

}  // namespace devsim
