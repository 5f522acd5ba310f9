// CXmlCoverPage: the device's list of cover pages, asked through the upload
// command "/UPCMD.CGI" with a multipart body.
#pragma once

#include "dorvisk/cover_page_record.h"
#include "dorvisk/xml_base.h"

class CXmlCoverPage : public CXmlBase {
  DECLARE_DYNAMIC(CXmlCoverPage)

 public:
  // GetData fetches one list (kind 0 private, 1 shared) for the user into
  // `records`: the cover pages the answer names with an identifier and a
  // name, in its order, at most 200; the other records keep identifier -1.
  // The library is bound for the fetch and freed at its end. TRUE when the
  // device answered with a list (which may be empty).
  BOOL GetData(LPCSTR user, LPCSTR password, int kind, CoverPageArray& records);

 private:
  void BuildCoverPageRequest(LPCSTR user, LPCSTR password, int kind);
  // Recv reads the answer: CODE 600 and at least one COVERPAGE, else FALSE.
  BOOL Recv(CoverPageArray& records);
};
