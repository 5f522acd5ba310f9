// RequestStore on the job store's numbered folders.
#include "request_store.h"

#include <span>

namespace devsim {
namespace {

std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::optional<RequestStore> RequestStore::Open(const std::filesystem::path& root, std::string& error) {
  auto store = JobStore::Open(root, error, "request-");
  if (!store) return std::nullopt;
  return RequestStore(std::move(*store));
}

bool RequestStore::Store(const std::string& raw, const std::vector<std::string>& reading,
                         const std::vector<std::string>& parts, std::string& error) {
  std::lock_guard hold(store_->lock);
  auto incoming = store_->store.Begin(error);
  if (!incoming) return false;
  std::string lines;
  for (const auto& line : reading) lines += line + "\n";
  if (!incoming->folder().Write("request.http", AsBytes(raw), error)) return false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!incoming->folder().Write("part-" + std::to_string(i + 1), AsBytes(parts[i]), error)) return false;
  }
  if (!incoming->folder().Write("reading.txt", AsBytes(lines), error)) return false;
  return store_->store.Commit(*incoming, error).has_value();
}

}  // namespace devsim
