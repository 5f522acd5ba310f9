// InternetObject: the settings, callback and children every handle has.
#include "internet_objects.h"

#include <utility>

namespace platform::inet {

DWORD_PTR InternetObject::context() const {
  std::lock_guard hold(lock_);
  return context_;
}

void InternetObject::set_context(DWORD_PTR context) {
  std::lock_guard hold(lock_);
  context_ = context;
}

InternetOptions InternetObject::options() const {
  std::lock_guard hold(lock_);
  return options_;
}

bool InternetObject::SetOption(DWORD option, DWORD value) {
  std::lock_guard hold(lock_);
  DWORD* field = OptionField(options_, option);
  if (field) *field = value;
  return field != nullptr;
}

std::optional<DWORD> InternetObject::QueryOption(DWORD option) const {
  std::lock_guard hold(lock_);
  InternetOptions copy = options_;
  const DWORD* field = OptionField(copy, option);
  if (!field) return std::nullopt;
  return *field;
}

INTERNET_STATUS_CALLBACK InternetObject::callback() const {
  std::lock_guard hold(lock_);
  return callback_;
}

INTERNET_STATUS_CALLBACK InternetObject::SetCallback(INTERNET_STATUS_CALLBACK callback) {
  std::lock_guard hold(lock_);
  return std::exchange(callback_, callback);
}

bool InternetObject::AddChild(const std::shared_ptr<InternetObject>& child) {
  std::lock_guard hold(lock_);
  if (closed_) return false;
  children_.push_back(child);
  return true;
}

std::vector<std::shared_ptr<InternetObject>> InternetObject::TakeChildren() {
  std::vector<std::shared_ptr<InternetObject>> alive;
  std::lock_guard hold(lock_);
  closed_ = true;
  for (auto& weak : children_) {
    if (auto child = weak.lock()) alive.push_back(std::move(child));
  }
  children_.clear();
  return alive;
}

void InternetObject::Notify(DWORD status, const void* information, DWORD length) {
  INTERNET_STATUS_CALLBACK callback;
  DWORD_PTR context;
  {
    std::lock_guard hold(lock_);
    callback = callback_;
    context = context_;
  }
  if (callback) callback(handle_, context, status, const_cast<void*>(information), length);
}

}  // namespace platform::inet
