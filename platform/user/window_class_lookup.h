// Finding a registered class by name or atom for a module.
#pragma once

#include <memory>

#include "user_state.h"

namespace platform::user::internal {

// The module a class registered with NULL belongs to: the main program.
HINSTANCE ClassModule(HINSTANCE instance);

// The local class of `instance` with that name (or atom), else a global class
// of that name; null when there is none. Lock held.
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name_or_atom, HINSTANCE instance);

}  // namespace platform::user::internal
