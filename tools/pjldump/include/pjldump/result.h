// Result: a value, or why there is none.
//
// Every fallible call of the pjl_parser library answers with one of these, so
// a caller tests `ok()` once and either takes `value` or reports `error`.
// Nothing in the library throws past its functions.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace pjldump {

template <typename T, typename E = std::string>
struct Result {
  std::optional<T> value;
  E error{};

  bool ok() const { return value.has_value(); }

  static Result Success(T v) { return Result{std::optional<T>(std::move(v)), E{}}; }
  static Result Failure(E e) { return Result{std::nullopt, std::move(e)}; }
};

}  // namespace pjldump
