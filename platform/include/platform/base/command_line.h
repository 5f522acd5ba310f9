// Command lines: building one from arguments, and reading one back, by the
// rules CommandLineToArgvW (and a Windows program's C runtime) applies.
//
// The program name (the first argument) follows its own rule: a double quote
// switches quoting on and off and is dropped, and a space or tab outside
// quotes ends the name; backslashes are plain characters. The rules for every
// later argument:
//
//   space, tab              end the argument, unless inside quotes
//   "                       switches quoting on or off and is dropped
//   "" inside quotes        one literal ", and quoting ends
//   2n backslashes + "      n backslashes, then the " switches quoting
//   2n+1 backslashes + "    n backslashes and a literal "
//   n backslashes, no "     n backslashes
//
// So `/mode="2"` reads back as `/mode=2`, and `a"b"" c` as `ab"` and `c`.
// The builder quotes each value so that these rules give back exactly that
// value, one argument each: no value can add an argument or an option.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace platform {

// Quotes one argument (not the program name) for a command line: unchanged
// when it needs nothing, else in quotes with the backslashes before a quote
// doubled and the quote escaped. The empty argument is "".
std::u16string QuoteArgument(std::u16string_view argument);

// Joins arguments into a command line, the first as the program name.
// nullopt when it cannot be written so it reads back the same: a program
// name with a double quote (the program-name rule has no escape for it), or
// any argument holding a NUL. An empty list gives an empty line.
std::optional<std::u16string> BuildCommandLine(std::span<const std::u16string> arguments);

// Splits a command line into its arguments, the first read as the program
// name. An empty line gives no arguments (CommandLineToArgvW answers it with
// the program's own path instead). A line that starts with a space has an
// empty program name, as on Windows.
std::vector<std::u16string> ParseCommandLine(std::u16string_view command_line);

}  // namespace platform

extern "C" {

// The process's own command line, rebuilt once from its arguments
// (/proc/self/cmdline) so that CommandLineToArgvW gives them back.
LPWSTR WINAPI GetCommandLineW();

// ParseCommandLine as one block: the pointer array (with a null after the
// last) followed by the strings, freed with one LocalFree. An empty line
// gives the path of the running program as the only argument. Null with
// ERROR_INVALID_PARAMETER when pNumArgs is null, ERROR_NOT_ENOUGH_MEMORY when
// the block cannot be had.
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);

}  // extern "C"
