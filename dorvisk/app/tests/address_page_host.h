// A stand-in for the send view around the address-book page: a frame, the
// view with its page tab control (the page's parent), the five destination
// lists 4001 to 4005 and the Send button, and the application object with the
// user-interface strings of the chosen language mode.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "address_book_page.h"
#include "dorvisk_app.h"
#include "loaded_module_copy.h"
#include "lrc_file_builder.h"
#include "lrc_test_fonts.h"
#include "temp_folder.h"

namespace dorvisk::testing {

class AddressPageHost {
 public:
  // Japanese mode comes from a language file that says so; English mode is
  // the string table's.
  explicit AddressPageHost(bool japanese);
  ~AddressPageHost();
  AddressPageHost(const AddressPageHost&) = delete;
  AddressPageHost& operator=(const AddressPageHost&) = delete;

  CDorviskApp& app() { return app_; }
  CAddrDlg& page() { return page_; }
  HWND frame() const { return frame_; }
  HWND view() const { return view_.m_hWnd; }
  CAt& destinations(int type) { return *lists_[static_cast<std::size_t>(type)]; }
  HWND item(int id) const { return ::GetDlgItem(page_.m_hWnd, id); }

  // The worker's messages around the address books, with `wparam` its result.
  void DeliverAddressBooks(WPARAM wparam);

  // Column 4 (the name) of each row of a tab, in order.
  std::vector<std::u16string> TabNames(int tab) const;
  std::vector<std::u16string> Names(const CAt& list) const;
  // The name field of each row of a destination list, in order.
  std::vector<std::u16string> DestinationNames(int type);

 private:
  platform::testing::TempFolder folder_;
  lrc_test::LoadedModuleCopy module_;
  CDorviskApp app_;
  HWND frame_ = nullptr;
  CWnd view_;
  CTabCtrl pages_;
  CAddrDlg page_;
  std::array<CAt*, 5> lists_{};
};

// An address-book entry with the fields the page distributes by.
__TAG_AI__ Person(const char16_t* name, const char16_t* name_reading, const char16_t* fax = u"",
                  const char16_t* mail = u"", const char16_t* company = u"", const char16_t* company_reading = u"");
// A group of the device's group list.
__TAG_AI__ Group(const char16_t* name);
void Append(CAIList& list, __TAG_AI__ item);
// Replaces the records of `to` by copies of those of `from`.
void Copy(const CAIList& from, CAIList& to);

}  // namespace dorvisk::testing
