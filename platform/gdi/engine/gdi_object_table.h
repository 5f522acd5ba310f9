// The engine's tables: numbered handles (surfaces, palettes, devices) and the
// sets of live objects whose public part a driver hands back (clip regions,
// brushes, colour translations).
//
// A handle is a number, never an address, so a stale or made-up handle is
// found missing instead of being dereferenced. An object the driver hands back
// by pointer (a CLIPOBJ*, a BRUSHOBJ*) is looked up in its set before the
// engine reads anything behind the public part.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace platform::gdi::internal {

template <typename Object>
class HandleTable {
 public:
  // Numbers start well above small integers and go up by 4, never reused.
  explicit HandleTable(std::uintptr_t first) : next_(first) {}

  std::uintptr_t Insert(std::shared_ptr<Object> object) {
    std::lock_guard guard(lock_);
    std::uintptr_t key = next_;
    next_ += 4;
    objects_.emplace(key, std::move(object));
    return key;
  }
  std::shared_ptr<Object> Find(std::uintptr_t key) const {
    std::lock_guard guard(lock_);
    auto found = objects_.find(key);
    return found == objects_.end() ? nullptr : found->second;
  }
  std::shared_ptr<Object> Remove(std::uintptr_t key) {
    std::lock_guard guard(lock_);
    auto found = objects_.find(key);
    if (found == objects_.end()) return nullptr;
    std::shared_ptr<Object> object = std::move(found->second);
    objects_.erase(found);
    return object;
  }

 private:
  mutable std::mutex lock_;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects_;
  std::uintptr_t next_;
};

// Each kind's table is made once and never freed (a driver may still call
// the engine from a static destructor of its own).

// Live objects of one kind, by the address of their public part. The owner
// adds itself when it is made and removes itself before it goes.
template <typename Public, typename Owner>
class LiveSet {
 public:
  void Add(const Public* key, Owner* owner) {
    std::lock_guard guard(lock_);
    owners_[key] = owner;
  }
  void Remove(const Public* key) {
    std::lock_guard guard(lock_);
    owners_.erase(key);
  }
  // The owner of a live object, or null for anything else.
  Owner* Find(const Public* key) const {
    if (!key) return nullptr;
    std::lock_guard guard(lock_);
    auto found = owners_.find(key);
    return found == owners_.end() ? nullptr : found->second;
  }

 private:
  mutable std::mutex lock_;
  std::unordered_map<const Public*, Owner*> owners_;
};

}  // namespace platform::gdi::internal
