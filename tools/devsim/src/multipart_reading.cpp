// ReadMultipart on GMime: the request's Content-Type and body as one MIME
// entity, its parts in order.
#include "multipart_reading.h"

#include <gmime/gmime.h>

#include <memory>
#include <mutex>

namespace devsim {
namespace {

template <typename T>
struct Unref {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, Unref<T>>;

std::string PartBytes(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (!content) return {};
  GObjectPtr<GMimeStream> out(g_mime_stream_mem_new());
  g_mime_data_wrapper_write_to_stream(content, out.get());
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
  return bytes ? std::string(reinterpret_cast<const char*>(bytes->data), bytes->len) : std::string();
}

}  // namespace

std::optional<std::vector<MultipartPart>> ReadMultipart(std::string_view content_type, std::string_view body,
                                                        std::string& error) {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });

  std::string entity = "Content-Type: " + std::string(content_type) + "\r\n\r\n";
  entity += body;
  // NB: a body may end with the close delimiter and no line end (RFC 2046
  // 5.1.1: the epilogue and the CR LF before it are optional), as the
  // command documents frame theirs. GMime then takes the CR before the
  // delimiter into the last part; an empty epilogue line, which changes
  // nothing in the body's meaning, gives it the form it reads exactly.
  const std::size_t last_line = body.rfind("\r\n");
  const std::string_view close = last_line == std::string_view::npos ? body : body.substr(last_line + 2);
  if (close.size() > 4 && close.starts_with("--") && close.ends_with("--")) entity += "\r\n";
  GObjectPtr<GMimeStream> stream(
      g_mime_stream_mem_new_with_buffer(entity.data(), entity.size()));
  GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  GObjectPtr<GMimeObject> object(g_mime_parser_construct_part(parser.get(), nullptr));
  if (!object || !GMIME_IS_MULTIPART(object.get())) {
    error = "no multipart entity";
    return std::nullopt;
  }
  GMimeMultipart* multipart = GMIME_MULTIPART(object.get());
  std::vector<MultipartPart> parts;
  for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
    GMimeObject* part = g_mime_multipart_get_part(multipart, i);
    MultipartPart read;
    if (const char* name = g_mime_object_get_content_disposition_parameter(part, "name")) read.name = name;
    if (const char* type = g_mime_object_get_header(part, "Content-Type")) read.content_type = type;
    if (GMIME_IS_PART(part)) read.content = PartBytes(GMIME_PART(part));
    parts.push_back(std::move(read));
  }
  return parts;
}

}  // namespace devsim
