#include "http_xml_app.h"

#include "codec.h"
#include "module_log.h"
#include "module_sockets.h"

CHttpXmlApp theApp;

BOOL CHttpXmlApp::InitInstance() {
  if (!CWinApp::InitInstance()) return FALSE;
  trennic::LogOpen();
  trennic::LogBanner(CStringA(trennic::ModulePathPart(trennic::kPathFileName).c_str()));
  if (!trennic::LoadCodecLibrary(trennic::ModulePathPart(trennic::kPathFolder), m_codec)) return FALSE;
  trennic::UseCodec(&m_codec.entry);
  return TRUE;
}

int CHttpXmlApp::ExitInstance() {
  trennic::UseCodec(nullptr);
  trennic::FreeCodecLibrary(m_codec);
  trennic::EndModuleSockets();
  return CWinApp::ExitInstance();
}
