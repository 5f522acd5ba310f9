// ReadMultipart: a multipart/form-data body (RFC 7578) taken apart by GMime,
// a MIME parser independent of the client's writer. (cpp-httplib's own
// parser refuses a body that ends with the close delimiter and no line end,
// which RFC 2046 5.1.1 allows and the command documents send.)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

struct MultipartPart {
  std::string name;          // the name parameter of Content-Disposition
  std::string content_type;  // the part's Content-Type header as written; "" when it has none
  std::string content;       // the part's bytes
};

// `content_type` is the request's Content-Type header. nullopt with `error`
// when GMime finds no multipart entity in it.
std::optional<std::vector<MultipartPart>> ReadMultipart(std::string_view content_type, std::string_view body,
                                                        std::string& error);

}  // namespace devsim
