#include "mem_xml_file.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "classlib/exceptions.h"
#include "codec.h"
#include "module_log.h"
#include "source_units.h"

namespace {

using trennic::kUnitMemXFile;

constexpr char kNullCharacter[] = "Null character was detected.";
constexpr char kInvalidTagName[] = "Invalid XML tag name.";
constexpr char kNoTagName[] = "No tag name.";
constexpr char kInvalidDeclaration[] = "Invalid declaration tag.";
constexpr char kInvalidTagFormat[] = "Invalid XML tag format.";
constexpr char kSecretWithoutKey[] = "A text marked for encryption has no date key.";

constexpr std::string_view kCdataOpening = "![CDATA[";  // behind the "<" already read
constexpr std::string_view kCdataClosing = "]>";        // behind the first "]"

constexpr bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Runs a codec operation whose failure ends the stream operation: the failure
// is logged with the entry point's name and result and thrown as an invalid
// argument.
CStringA RunOrFail(trennic::CodecText operation, std::string_view input, int line) {
  CStringA output;
  const int result = trennic::RunCodec(operation, input, output);
  if (result != FENNOR_SUCCESS) {
    trennic::LogFormat(false, "%s(%d) : %s Error(%d)\r\n", kUnitMemXFile, line, trennic::CodecEntryName(operation),
                       result);
    AfxThrowInvalidArgException();
  }
  return output;
}

}  // namespace

CMemXmlFile::~CMemXmlFile() = default;

void CMemXmlFile::PrependText(const char* text) {
  if (text == nullptr || *text == 0) return;
  const auto text_length = static_cast<UINT>(std::strlen(text));
  if (GetLength() == 0) {
    SeekToEnd();
    Write(text, text_length);
    return;
  }
  std::vector<BYTE, AfxAllocator<BYTE>> content(static_cast<std::size_t>(GetLength()));
  SeekToBegin();
  const UINT read = Read(content.data(), static_cast<UINT>(content.size()));
  SeekToBegin();
  Write(text, text_length);
  Write(content.data(), read);
}

void CMemXmlFile::WriteSecretText(const CStringA& text, const char* date_key) {
  // Without a key only an empty text may go out: a marked text is never
  // written in the clear.
  if (!text.IsEmpty() && (date_key == nullptr || *date_key == 0)) Fail(__LINE__, kSecretWithoutKey);
  WriteText(text, date_key);
}

void CMemXmlFile::WriteDeclaration() { WriteTag(kDeclaration, "xml", "version=\"1.0\" encoding=\"UTF-8\""); }

void CMemXmlFile::WriteTag(int kind, const char* name, const char* attributes) {
  CStringA tag("<");
  if (kind == kEndTag) tag += '/';
  if (kind == kDeclaration) tag += '?';
  tag += name;
  if (attributes != nullptr && *attributes != 0) {
    tag += ' ';
    tag += attributes;
  }
  if (kind == kDeclaration) tag += '?';
  tag += '>';
  Write(tag.GetString(), static_cast<UINT>(tag.GetLength()));
}

void CMemXmlFile::WriteText(const CStringA& text, const char* date_key) {
  const bool keyed = date_key != nullptr && *date_key != 0;
  if (text.IsEmpty() && !keyed) return;
  CStringA bytes = RunOrFail(trennic::CodecText::kMbcsToUtf8, text.GetView(), __LINE__);
  if (keyed) {
    CStringA encrypted;
    const int result = trennic::RunEncryptWithDate(bytes.GetView(), date_key, encrypted);
    if (result != FENNOR_SUCCESS) {
      trennic::LogFormat(false, "%s(%d) : %s Error(%d)\r\n", kUnitMemXFile, __LINE__, "QelPasswordEncryptWithDate",
                         result);
      AfxThrowInvalidArgException();
    }
    bytes = encrypted;
  }
  const CStringA escaped = RunOrFail(trennic::CodecText::kXmlEncode, bytes.GetView(), __LINE__);
  // The escaped text up to its terminator.
  Write(escaped.GetString(), static_cast<UINT>(std::strlen(escaped.GetString())));
}

bool CMemXmlFile::ReadByte(char& byte) { return Read(&byte, 1) == 1; }

void CMemXmlFile::StepBack(ULONGLONG count) { Seek(-static_cast<LONGLONG>(count), current); }

void CMemXmlFile::Fail(int line, const char* message) const {
  trennic::LogProcessError(line, kUnitMemXFile, message);
  AfxThrowInvalidArgException();
}

int CMemXmlFile::NextTokenKind() {
  char byte = 0;
  for (;;) {
    if (!ReadByte(byte)) return kEndOfStream;
    if (byte == 0) Fail(__LINE__, kNullCharacter);
    if (byte == '<') break;
  }
  char next = 0;
  if (!ReadByte(next)) Fail(__LINE__, kInvalidTagFormat);
  if (IsAsciiLetter(next)) {
    // The letter is the first of the tag's text.
    StepBack();
    return kStartTag;
  }
  switch (next) {
    case '!': return kMarkup;
    case '/': return kEndTag;
    case '?': return kDeclaration;
    default: Fail(__LINE__, kInvalidTagName);
  }
}

int CMemXmlFile::ReadTagText(CStringA& text, int kind) {
  text.Empty();
  bool pending_space = false;
  bool past_name = false;
  // The quote that opened the attribute value being read, or 0. Only start
  // tags and declarations have attributes; a comment's apostrophe opens
  // nothing.
  char quote = 0;
  const bool has_attributes = kind == kStartTag || kind == kDeclaration;
  char byte = 0;
  for (;;) {
    if (!ReadByte(byte)) Fail(__LINE__, kInvalidTagFormat);
    if (byte == 0) Fail(__LINE__, kNullCharacter);
    if (byte == '>' && quote == 0) break;
    if (IsWhiteSpace(byte)) {
      if (text.IsEmpty()) Fail(__LINE__, kInvalidTagFormat);
      pending_space = true;
      continue;
    }
    if (text.IsEmpty() && (kind == kStartTag || kind == kEndTag) && !IsAsciiLetter(byte)) {
      Fail(__LINE__, kInvalidTagName);
    }
    if (pending_space) {
      text += ' ';
      pending_space = false;
      past_name = true;
    }
    text += byte;
    if (quote != 0) {
      if (byte == quote) quote = 0;
    } else if (has_attributes && past_name && (byte == '"' || byte == '\'')) {
      quote = byte;
    }
  }
  if (text.IsEmpty()) Fail(__LINE__, kNoTagName);
  const int last = text.GetLength() - 1;
  if (kind == kDeclaration) {
    if (text[last] != '?') Fail(__LINE__, kInvalidDeclaration);
    text.Truncate(last);
  } else if (kind == kStartTag && text[last] == '/') {
    text.Truncate(last);
    kind = kEmptyElementTag;
  }
  return kind;
}

int CMemXmlFile::ReadToken(CStringA& name, CStringA& attributes) {
  name.Empty();
  attributes.Empty();
  int kind = NextTokenKind();
  if (kind == kEndOfStream) return kind;
  CStringA text;
  kind = ReadTagText(text, kind);
  if (!text.IsEmpty()) text = Decode(text);
  const int blank = text.Find(' ');
  if (blank < 0) {
    name = text;
  } else {
    name = text.Left(blank);
    attributes = text.Mid(blank + 1);
  }
  return kind;
}

BOOL CMemXmlFile::ReadElementText(CStringA& text) {
  text.Empty();
  bool pending_space = false;
  bool cdata = false;
  char byte = 0;
  while (!cdata && ReadByte(byte)) {
    if (byte == 0) Fail(__LINE__, kNullCharacter);
    if (byte == '<') {
      if (text.IsEmpty()) {
        char opening[kCdataOpening.size()] = {};
        const UINT read = Read(opening, static_cast<UINT>(sizeof(opening)));
        cdata = std::string_view(opening, read) == kCdataOpening;
        if (cdata) continue;
        StepBack(read);
      }
      // The "<" opens the next token.
      StepBack();
      return TRUE;
    }
    if (IsWhiteSpace(byte)) {
      if (!text.IsEmpty()) pending_space = true;
      continue;
    }
    if (pending_space) {
      text += ' ';
      pending_space = false;
    }
    text += byte;
  }
  if (!cdata) return TRUE;

  // A CDATA section: every byte as it stands up to "]]>".
  while (ReadByte(byte)) {
    if (byte == 0) Fail(__LINE__, kNullCharacter);
    if (byte == ']') {
      char closing[kCdataClosing.size()] = {};
      const UINT read = Read(closing, static_cast<UINT>(sizeof(closing)));
      if (std::string_view(closing, read) == kCdataClosing) return FALSE;
      // This "]" is text; reading goes on right behind it.
      StepBack(read);
    }
    text += byte;
  }
  return FALSE;
}

int CMemXmlFile::ReadText(CStringA& text) {
  CStringA raw;
  const BOOL needs_decoding = ReadElementText(raw);
  text = needs_decoding && !raw.IsEmpty() ? Decode(raw) : raw;
  return text.GetLength();
}

CStringA CMemXmlFile::Decode(const CStringA& raw) const {
  const CStringA unescaped = RunOrFail(trennic::CodecText::kXmlDecode, raw.GetView(), __LINE__);
  return RunOrFail(trennic::CodecText::kUtf8ToMbcs, unescaped.GetView(), __LINE__);
}
