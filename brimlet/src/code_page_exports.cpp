// Code-page conversions between UTF-16, UTF-8 and the machine's ANSI code page.
#include <cstring>
#include <string>

#include "brimlet/utilities.h"
#include "platform/base/code_page.h"

extern "C" int WINAPI UTF16toSJIS(LPCWSTR in, LPSTR out, int out_size) {
  if (out && out_size > 0) std::memset(out, 0, static_cast<std::size_t>(out_size));
  if (!in || !*in) return 0;
  return WideCharToMultiByte(CP_ACP, 0, in, -1, out, out_size, nullptr, nullptr);
}

extern "C" int WINAPI SJIStoUTF16(LPCSTR in, LPWSTR out, int out_chars) {
  if (!in) return 0;
  return MultiByteToWideChar(CP_ACP, 0, in, -1, out, out_chars);
}

extern "C" int WINAPI SJIStoUTF8(LPCSTR in, LPSTR out, int out_size) {
  if (!in) return 0;
  auto wide = platform::AnsiToWide(in);
  if (!wide) return 0;
  return WideCharToMultiByte(CP_UTF8, 0, wide->c_str(), -1, out, out_size, nullptr, nullptr);
}

extern "C" int WINAPI UTF16toUTF8(LPCWSTR in, LPSTR out, int out_size) {
  if (!in) return 0;
  return WideCharToMultiByte(CP_UTF8, 0, in, -1, out, out_size, nullptr, nullptr);
}

extern "C" int WINAPI UTF8toUTF16(LPCSTR in, LPWSTR out, int out_chars) {
  if (!in) return 0;
  return MultiByteToWideChar(CP_UTF8, 0, in, -1, out, out_chars);
}
