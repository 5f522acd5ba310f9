#include "dorvisk/address_item.h"

#include "classlib/exceptions.h"
#include "dorvisk/program_log.h"

namespace {

// The fields in the order of the device's tags.
constexpr CString __TAG_AI__::*kFields[__TAG_AI__::kFieldCount] = {
    &__TAG_AI__::m_sId,          &__TAG_AI__::m_sCompany,         &__TAG_AI__::m_sCompanyReading,
    &__TAG_AI__::m_sName,        &__TAG_AI__::m_sNameReading,     &__TAG_AI__::m_sFaxNumber,
    &__TAG_AI__::m_sMailAddress, &__TAG_AI__::m_sGroupName,       &__TAG_AI__::m_sFaxMemberIds,
    &__TAG_AI__::m_sMailToMemberIds, &__TAG_AI__::m_sMailCcMemberIds, &__TAG_AI__::m_sMailBccMemberIds,
};

// Destination types of the address-book page.
constexpr int kTypeFax = 0;
constexpr int kTypeMailBcc = 3;

}  // namespace

CString& __TAG_AI__::Field(int index) {
  if (index < 0 || index >= kFieldCount) AfxThrowInvalidArgException();
  return this->*kFields[index];
}

const CString& __TAG_AI__::Field(int index) const {
  if (index < 0 || index >= kFieldCount) AfxThrowInvalidArgException();
  return this->*kFields[index];
}

bool operator!=(const __TAG_AI__& left, const __TAG_AI__& right) {
  for (const auto field : kFields) {
    if (left.*field != right.*field) return true;
  }
  return false;
}

BOOL MatchAddressItem(const __TAG_AI__& item, const CString& search) {
  if (search.IsEmpty()) return TRUE;
  // Field 0, the device's ID, is not what the user searches for.
  for (int index = 1; index < __TAG_AI__::kFieldCount; ++index) {
    if (item.Field(index).Find(search.GetString()) >= 0) return TRUE;
  }
  return FALSE;
}

int CAIList::AddItem(const CString& id, const CString& company, const CString& company_reading, const CString& name,
                     const CString& name_reading, const CString& fax_number, const CString& mail_address) {
  __TAG_AI__ item;
  item.m_sId = id;
  item.m_sCompany = company;
  item.m_sCompanyReading = company_reading;
  item.m_sName = name;
  item.m_sNameReading = name_reading;
  item.m_sFaxNumber = fax_number;
  item.m_sMailAddress = mail_address;
  AddTail(item);
  return static_cast<int>(GetCount());
}

void ManualEntryCounters::CountManualEntry(int type) {
  // The line names the fax counter for type 0 and the e-mail counter for
  // every other type, also one that counts nothing.
  if (type == kTypeFax) {
    ++m_nFaxManual;
    dorvisk::LogPrintf(u"%s手入力データ数=%d\n", u"FAX", m_nFaxManual);
    return;
  }
  if (type > kTypeFax && type <= kTypeMailBcc) ++m_nMailManual;
  dorvisk::LogPrintf(u"%s手入力データ数=%d\n", u"MAIL", m_nMailManual);
}
