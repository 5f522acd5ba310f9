// The library's application object: its start-up binds the password codec,
// without which the library refuses to load, and its end frees it.
#pragma once

#include "classlib/win_app.h"
#include "codec_binding.h"

class CHttpXmlApp : public CWinApp {
 public:
  CHttpXmlApp() = default;

  // The base start-up, the module log and its banner, then the codec from
  // the module's own folder, else by its bare name. FALSE at the first
  // failure, so the load fails.
  BOOL InitInstance() override;
  // Frees the codec (and ends the module's Windows Sockets), then the base end.
  int ExitInstance() override;

 private:
  trennic::CodecLibrary m_codec;
};
