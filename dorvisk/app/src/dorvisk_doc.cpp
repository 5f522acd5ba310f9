/*
 * Keeps the send view's settings in the settings file, whose path the constructor derives from the
 * printer name. It moves the settings through the first view, which collects them for storing and
 * applies whatever loading returns. Each method skips its work when the document has no
 * CDorviskView.
 */
#include "dorvisk_doc.h"

#include <vector>

#include "classlib/archive.h"
#include "dorvisk/program_log.h"
#include "dorvisk/saved_settings.h"
#include "dorvisk_app.h"
#include "dorvisk_view.h"

namespace dorvisk {

IMPLEMENT_DYNCREATE(CDorviskDoc, CDocument)

CDorviskDoc::CDorviskDoc() {
  LogPrintfFunc("CDorviskDoc::CDorviskDoc", u"Start!\n");
  LogPrintf(u"特殊フォルダー名の生成 Start\n");
  auto* app = static_cast<CDorviskApp*>(AfxGetApp());
  // Without an application object, the path is derived from an empty driver name.
  m_strPath = SettingsFilePath(app != nullptr ? app->GetDriverName() : CString());
}

BOOL CDorviskDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

CDorviskView* CDorviskDoc::FirstView() const {
  POSITION at = GetFirstViewPosition();
  return DYNAMIC_DOWNCAST(CDorviskView, GetNextView(at));
}

void CDorviskDoc::Serialize(CArchive& ar) {
  constexpr char kTag[] = "CDorviskDoc::Serialize";
  LogPrintfFunc(kTag, u"Start!\n");
  CDorviskView* view = FirstView();
  if (view != nullptr) {
    if (ar.IsStoring()) {
      StoreSettings(ar, view->CollectSettings());
    } else if (CFile* file = ar.GetFile()) {
      // Loading reads everything from the file's current position to its end. An empty remainder
      // reaches LoadSettings as an empty vector, with no read.
      std::vector<BYTE> bytes(static_cast<std::size_t>(file->GetLength() - file->GetPosition()));
      if (!bytes.empty()) file->Read(bytes.data(), static_cast<UINT>(bytes.size()));
      if (auto settings = LoadSettings(bytes)) view->ApplySettings(*settings);
    }
  }
  LogPrintf(u"End!\n");
}

void CDorviskDoc::ReadData() {
  CDorviskView* view = FirstView();
  if (view == nullptr) return;
  if (auto settings = ReadSettingsFile(m_strPath, SettingsPassPhrase())) view->ApplySettings(*settings);
}

void CDorviskDoc::WriteData() {
  CDorviskView* view = FirstView();
  if (view == nullptr) return;
  WriteSettingsFile(m_strPath, view->CollectSettings(), SettingsPassPhrase());
}

}  // namespace dorvisk
