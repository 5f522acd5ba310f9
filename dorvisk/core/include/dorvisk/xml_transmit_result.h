// CXmlTransmitResult: asks the device through "/pcapp" how a transmission
// ended. Unlike the other commands it holds Trennic from its construction to
// its destruction, for the whole polling run.
#pragma once

#include "dorvisk/transmit_result_request.h"
#include "dorvisk/xml_base.h"

class CXmlTransmitResult : public CXmlBase {
  DECLARE_DYNAMIC(CXmlTransmitResult)

 public:
  CXmlTransmitResult();

  // Whether the constructor bound the library.
  BOOL IsLoaded() const { return m_bLoaded; }

  // BuildTransmitResultRequest writes the request into the open document.
  // Without a sender address it takes this PC's and keeps it in `request`.
  void BuildTransmitResultRequest(TransmitResultRequest& request);
  // ReadTransmitResult reads the answer: the RESULT of the first RESPONSE
  // that says SUCCESS (state 1, TRUE), WAIT (state 2, TRUE) or
  // FAIL_AUTHENTICATE (state 0, FALSE); any other word moves on to the next
  // RESPONSE, and with none left the state is 0 and the result FALSE.
  // Without a RESPONSE the state is left as it was and the result is FALSE.
  BOOL ReadTransmitResult(int& state);

 private:
  BOOL m_bLoaded = FALSE;
};
