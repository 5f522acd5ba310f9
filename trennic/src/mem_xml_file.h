// CMemXmlFile: XML text in memory, with the small token reader and writer
// that documents are read and written with.
//
// The model is small: no namespaces, no attribute parsing (the attributes of
// a tag stay one raw text), no entity table of its own (the password codec
// decodes and escapes), one text per element (the text right after its
// start tag). The stream's text is UTF-8 with XML escaping; what the reader
// hands out and the writer takes is ANSI text of the machine's code page,
// converted by the codec.
//
// Reading errors are logged as process errors of the stream's unit with
// their message and thrown as CInvalidArgException*; a failing codec
// operation is logged with its entry point's name and result and thrown the
// same way. The messages:
//   "Null character was detected."   a zero byte before the end of the stream
//   "Invalid XML tag name."          "<" followed by something that starts no
//                                    tag, or a start or end tag whose name does
//                                    not begin with an ASCII letter
//   "No tag name."                   "<>"-like tags with no text at all
//   "Invalid declaration tag."       "<?" ... ">" whose text does not end in "?"
//   "Invalid XML tag format."        white space right behind "<" or "</", or
//                                    a tag that the end of the stream cuts off
//
// A ">" inside a quoted attribute value (between two double or two single
// quotes in a start tag or declaration) belongs to the value and does not end
// the tag. A tag cut off by the end of the stream is an error, so that a
// truncated answer is never taken for a whole one.
#pragma once

#include "classlib/cstring.h"
#include "classlib/mem_file.h"

class CMemXmlFile : public CMemFile {
 public:
  // Token kinds.
  static constexpr int kEndOfStream = 0;
  static constexpr int kStartTag = 1;         // "<" and a letter
  static constexpr int kEndTag = 2;           // "</"
  static constexpr int kEmptyElementTag = 3;  // a start tag whose text ends in "/"
  static constexpr int kDeclaration = 4;      // "<?" ... "?>"
  static constexpr int kMarkup = 5;           // "<!": comments, DOCTYPE

  CMemXmlFile() : CMemFile(1024) {}
  ~CMemXmlFile() override;

  // ---- Writing ----

  // Places `text` before the whole present content; an empty stream gets it
  // written at its end; null or empty text does nothing.
  void PrependText(const char* text);
  // <?xml version="1.0" encoding="UTF-8"?>
  void WriteDeclaration();
  // "<", "/" for an end tag or "?" for a declaration, the name, a blank and
  // the attribute text when there is one, "?" again for a declaration, ">".
  // Name and attributes are written as they are.
  void WriteTag(int kind, const char* name, const char* attributes);
  // Element text: converted to UTF-8, encrypted with the date key when the
  // key is non-empty, then escaped. Nothing is written for an empty text
  // without a key.
  void WriteText(const CStringA& text, const char* date_key);
  // The text of a node marked for encryption: WriteText with the date key,
  // and refused (logged, CInvalidArgException*) when the text is not empty
  // and there is no key, so that a marked text never goes out in the clear.
  // An empty text without a key writes nothing.
  void WriteSecretText(const CStringA& text, const char* date_key);

  // ---- Reading ----

  // Moves to the next "<" and returns the kind of token it opens; text
  // before it is skipped. kEndOfStream when no "<" is left.
  int NextTokenKind();
  // The text of the tag begun by NextTokenKind, up to its ">": runs of white
  // space become one blank, white space before ">" goes; a declaration's
  // final "?" and an empty-element tag's final "/" are removed. Returns the
  // final kind.
  int ReadTagText(CStringA& text, int kind);
  // The next token; for every tag its decoded text split at the first blank
  // into name and attributes. Returns the kind.
  int ReadToken(CStringA& name, CStringA& attributes);
  // The raw text after a start tag, up to the next markup: leading and
  // trailing white space dropped, inner runs one blank; or the content of a
  // CDATA section that begins it, byte for byte. TRUE when the text still
  // needs decoding (it is not CDATA).
  BOOL ReadElementText(CStringA& text);
  // ReadElementText, decoded; returns the text's length.
  int ReadText(CStringA& text);

 private:
  bool ReadByte(char& byte);
  void StepBack(ULONGLONG count = 1);
  [[noreturn]] void Fail(int line, const char* message) const;
  // The codec's XML decoding and then its UTF-8-to-ANSI conversion.
  CStringA Decode(const CStringA& raw) const;
};
