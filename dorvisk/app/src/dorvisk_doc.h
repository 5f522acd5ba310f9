// CDorviskDoc: the send dialog's settings document. It owns the path of the
// saved-settings file of this Windows user and printer (saved_settings.h)
// and moves the settings between that file and the send view: ReadData at
// the view's first showing, WriteData on Save Setting.
#pragma once

#include <string>

#include "classlib/document.h"

namespace dorvisk {

class CDorviskView;

class CDorviskDoc : public CDocument {
  DECLARE_DYNCREATE(CDorviskDoc)

 public:
  CDorviskDoc();

  // Stores the view's settings into the archive, or loads the archive's
  // bytes into the view; a damaged archive leaves the view as it was.
  void Serialize(CArchive& ar) override;
  BOOL OnNewDocument() override;

  // Loads the saved settings into the view; a missing or damaged file
  // leaves the view's defaults (and says so in the log).
  void ReadData();
  // Saves the view's settings; nothing is saved, silently, when the file
  // cannot be written.
  void WriteData();

  const std::u16string& SettingsPath() const { return m_strPath; }

 private:
  CDorviskView* FirstView() const;

  std::u16string m_strPath;
};

}  // namespace dorvisk
