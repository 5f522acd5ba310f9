// CQelCmd: a command document. A caller builds a request in it (an XML tree
// over the caller's tag-name table, form fields, a data file or a range of
// one) and reads the device's answer from it; the connection sends the body
// that the document prepares and hands the answer's bytes back to it.
//
// Body. The body is the head stream, then the data file's bytes (from the
// offset, at most the remaining length), then the tail stream; each part may
// be missing. Its kind follows from what the document holds:
//
//   form fields  tree  data file   body                content-type code
//   yes          any   yes         multipart           101
//   yes          yes   no          multipart           101
//   yes          no    no          URL-encoded         100
//   no           yes   yes         multipart           101
//   no           yes   no          XML                 2
//   no           no    yes         the file's bytes    ContentTypeForFile (0: octet-stream)
//   no           no    no          URL-encoded, empty  100
//
// A multipart body is one part per form field ("Content-Disposition:
// form-data; name="<name>"", the value as stored), then the tree as the part
// "datafile" (application/xml), then the data file as the part "binfile"
// (the file's MIME type), each opened by the boundary line
// "--------Velisto" and its headers, and closed by CR LF and
// "--------Velisto--" without a final CR LF. A form value, the XML or the
// file range that holds the boundary "------Velisto" is refused (last error
// 160) before anything is sent, since the receiver would cut the part
// there; so is a form name with a quote, CR or LF, which would end its
// header. A data file that ends before its range has been sent fails the
// request (ERROR_HANDLE_EOF) instead of sending a body shorter than the
// length the request announced.
//
// Answers. ParseAnswer replaces the tree by the parsed document; form
// fields, data file settings and the date key stay. A malformed answer
// fails with last error 160 and leaves the tree as far as it got. Elements
// nested deeper than kMaxDepth levels are malformed too, so that no answer
// can make the tree deeper than the recursion over it can go.
// An answer that is not read (the connection's one-call operations read no
// body when the status is not 200) leaves the tree empty: the connection
// resets the document then, as it does before it parses an answer it reads,
// so the caller never finds its own request's elements as if they had come
// back from the device.
//
// Errors. Each operation that reports a result clears the last error first,
// catches every exception inside, keeps the first error as the last error
// (ErrorFromException), logs it, and returns TRUE exactly when the last
// error is 0; a body operation that fails also closes the body.
#pragma once

#include <memory>

#include "boundary_scan.h"
#include "classlib/arrays.h"
#include "classlib/cstring.h"
#include "classlib/file.h"
#include "classlib/object.h"
#include "mem_xml_file.h"
#include "xml_node.h"

class CQelCmd : public CObject {
  DECLARE_DYNAMIC(CQelCmd)

 public:
  static constexpr int kMethodPost = 0;
  static constexpr int kMethodGet = 1;
  // The deepest nesting of elements a parsed answer may have.
  static constexpr int kMaxDepth = 160;

  // A new document over `tag_names` (null-terminated; the caller keeps it
  // alive as long as the document); null when it cannot be made. Creation
  // looks at the log switch again.
  static CQelCmd* Create(const char* const* tag_names);
  ~CQelCmd() override;

  // Closes the body, forgets data file, range, date key and form fields,
  // clears the tree and the last error.
  void Reset();
  // Deletes the head and tail streams and closes the data file.
  void CloseBody();

  // Bytes of the prepared body: head, the file bytes still to send, tail.
  DWORD GetRequestLength() const;
  // Fills `buffer` with the next body bytes; `count` is the number placed
  // (0 once the body has been read).
  BOOL ReadBody(BYTE* buffer, DWORD size, DWORD& count);
  // The tree's XML as the whole body.
  BOOL BuildXmlBody();
  // The body the table above chooses.
  BOOL PrepareBody();
  // The content-type code of the body PrepareBody prepares.
  int BodyContentType() const;
  // A request framed for the device's USB command channel: for POST the
  // prepared body behind "POST <url> USB", Content-Length and an empty
  // line; for GET the request line alone; with `framing`, ESC "%12345X" CR LF
  // in front and ESC "%12345X" at the end.
  BOOL PrepareUsbRequest(int method, const char* url, BOOL framing);

  BOOL ParseBuffer(const BYTE* data, DWORD length);
  BOOL ParseAnswer(CMemXmlFile& stream);

  // A null or empty path changes nothing.
  void SetDataFile(const char* path);
  // Non-zero values replace the offset and the requested length (0: to the
  // end of the file).
  void SetDataRange(DWORD offset, DWORD length);
  void AddFormField(const char* name, const char* value);
  // The 14-digit key that encrypts marked texts; the connection sets it
  // before each request.
  void SetDateKey(const char* date_key);

  // A new child of the current node named by the table entry `tag`, with
  // the text (null: empty); null for a tag outside the table or an empty
  // entry.
  CXmlNode* AddChildNode(int tag, const char* text);
  // A node from a parsed tag: the name and attributes as read, its tag index
  // from the table; null for an empty name.
  CXmlNode* AddParsedNode(const CStringA& name, const CStringA& attributes, const char* text);
  // AddChildNode, and the new node becomes current.
  CXmlNode* BeginElement(int tag);
  CXmlNode* AddElement(int tag, const char* text) { return AddChildNode(tag, text); }
  CXmlNode* AddIntElement(int tag, int value);
  CXmlNode* AddHexElement(int tag, DWORD value, DWORD flags);
  // The current node, whose parent becomes current; null at the root.
  CXmlNode* EndElement();
  // The first node of the tag in the whole tree; it becomes current (the
  // root when there is none).
  CXmlNode* FindFirst(int tag);
  // The next node of the tag after the current one (see
  // CXmlNode::FindInSubtree with climbing); same handling; null at once at
  // the root.
  CXmlNode* FindNext(int tag);

  void SetUserValue(int value) { m_nUserValue = value; }
  int GetUserValue() const { return m_nUserValue; }
  DWORD GetLastError() const { return m_dwLastError; }

  // The form fields URL-encoded: encoded name "=" encoded value, joined by
  // "&"; fields whose encoded name is empty are left out.
  BOOL BuildQuery(CStringA& text);
  // For GET, the URL with "?" and the query behind it (the query itself then
  // empty); for POST, the URL and the query apart.
  BOOL BuildUrlQuery(int method, const char* url, CStringA& out_url, CStringA& query);
  // The text converted to UTF-8 and URL-encoded; empty for an empty text or
  // when the codec fails (which is logged).
  static CStringA UrlEncodeValue(const CStringA& text);

  CXmlNode* Root() const { return m_pRoot; }
  CXmlNode* Current() const { return m_pCurrent; }
  // Whether a node of the tree is marked for encryption (the connection then
  // logs byte counts instead of the body).
  bool HoldsEncryptedText() const;

 private:
  explicit CQelCmd(const char* const* tag_names);

  enum class BodyKind { kMultipart, kUrlEncoded, kXml, kRawFile };
  BodyKind ChooseBody() const;
  void BuildBody();
  void BuildMultipart();
  void BuildUrlEncoded();
  void OpenDataFile();
  // Reads the data file's range once, refusing it when it holds the
  // boundary, and returns to its start.
  void ScanDataFile();
  CStringA QueryText() const;
  void RewindBody();
  [[noreturn]] void Refuse(int line, const char* message) const;

  // Runs an operation, keeping the first error of a failure and logging it.
  template <class Body>
  BOOL Run(int line, bool closes_body, Body&& body);
  void Record(const CException* exception, int line);

  const char* const* m_ppTagNames;
  int m_nTagCount = 0;
  CMemXmlFile* m_pHead = nullptr;
  CMemXmlFile* m_pTail = nullptr;
  CFile* m_pDataFile = nullptr;
  CStringA m_strDataPath;
  DWORD m_dwDataOffset = 0;
  // The bytes of the data file still to be read once the body is prepared.
  DWORD m_dwRemaining = 0;
  CStringA m_strDateKey;
  CArray<CStringA, const CStringA&> m_astrFormNames;
  CArray<CStringA, const CStringA&> m_astrFormValues;
  CXmlNode* m_pRoot = nullptr;
  CXmlNode* m_pCurrent = nullptr;
  int m_nUserValue = 0;
  DWORD m_dwLastError = 0;
  // The length the caller asked for (0: to the end of the file), kept apart
  // from the remaining length so that every body sends the range the caller
  // set, not what a previous body left.
  DWORD m_dwRequestedLength = 0;
  // Watches the file part of a multipart body as it is sent: a file changed
  // after it was checked still never sends the boundary.
  std::unique_ptr<trennic::BoundaryScan> m_pFileScan;
};
