// The saved settings' archive: fields 1 to 13 and the five list blocks.
#include <cstdint>

#include "classlib/mem_file.h"
#include "dorvisk/program_log.h"
#include "dorvisk/saved_settings.h"

namespace dorvisk {
namespace {

// The least bytes one row can take: twelve texts of one length byte each.
constexpr ULONGLONG kLeastRowBytes = __TAG_AI__::kFieldCount;

// The scalar fields in archive order, so that storing and loading walk one list.
struct SettingsFields {
  // Takes const or mutable settings, so StoreSettings reads through it and LoadSettings writes
  // through it. The visit order is the archive format, and reordering it would misread existing
  // files.
  template <class Settings, class Visit>
  static void Walk(Settings& s, Visit&& visit) {
    visit(s.typed_fax_number);
    visit(s.typed_mail_address);
    visit(s.typed_name);
    visit(s.typed_company);
    visit(s.book_choice);
    visit(s.name_or_company_choice);
    visit(s.search_text);
    visit(s.cover_page_attach);
    visit(s.cover_page_index);
    visit(s.subject);
    visit(s.body);
    visit(s.file_format_index);
    visit(s.report_index);
  }
};

// A radio choice outside its buttons would leave the windows with none checked.
bool ChoicesInRange(const SavedSendSettings& s) {
  // Book, name-or-company, cover-attach and report choices must be 0 or 1; the file format must be
  // 0 to 2.
  auto within = [](int value, int last) { return value >= 0 && value <= last; };
  return within(s.book_choice, 1) && within(s.name_or_company_choice, 1) && within(s.cover_page_attach, 1) &&
         within(s.file_format_index, 2) && within(s.report_index, 1);
}

}  // namespace

void StoreSettings(CArchive& archive, const SavedSendSettings& settings) {
  SettingsFields::Walk(settings, [&](const auto& field) { archive << field; });
  for (int list = 0; list < kDestinationListCount; ++list) {
    const auto& rows = settings.lists[static_cast<std::size_t>(list)];
    // Each list stores its row count first, then each row's columns from kListColumnFields, so
    // storing and loading must use the same table.
    archive << static_cast<int>(rows.size());
    for (const __TAG_AI__& row : rows) {
      for (int field : kListColumnFields[static_cast<std::size_t>(list)]) archive << row.Field(field);
    }
  }
}

std::optional<SavedSendSettings> LoadSettings(std::span<const BYTE> bytes) {
  CMemFile file(1024);
  SavedSendSettings settings;
  try {
    // Empty input leaves the memory file empty, so the first read throws and the load returns
    // nullopt.
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    CArchive archive(&file, CArchive::load, 4096);
    SettingsFields::Walk(settings, [&](auto& field) { archive >> field; });
    for (int list = 0; list < kDestinationListCount; ++list) {
      int count = 0;
      archive >> count;
      const ULONGLONG left = file.GetLength() - file.GetPosition();
      // Rejects the count before resizing. With 30 bytes left and 12 bytes at least per row, at
      // most 2 rows fit, so a count of 3 throws instead of allocating rows the data cannot fill.
      if (count < 0 || static_cast<ULONGLONG>(count) > left / kLeastRowBytes) {
        AfxThrowArchiveException(CArchiveException::badIndex);
      }
      auto& rows = settings.lists[static_cast<std::size_t>(list)];
      rows.resize(static_cast<std::size_t>(count));
      for (__TAG_AI__& row : rows) {
        for (int field : kListColumnFields[static_cast<std::size_t>(list)]) archive >> row.Field(field);
      }
    }
  } catch (CException* e) {
    // CArchive throws heap-allocated CException pointers, so the handler must Delete them.
    e->Delete();
    return std::nullopt;
  }
  // Leftover bytes or an out-of-range radio choice reject the whole file.
  if (file.GetPosition() != file.GetLength() || !ChoicesInRange(settings)) return std::nullopt;
  return settings;
}

void CountTypedDestinations(const SavedSendSettings& settings, ManualEntryCounters& counters) {
  // Only the FAX to BCC lists are counted; the group list is not.
  for (int list = kFaxList; list <= kBccList; ++list) {
    for (const __TAG_AI__& row : settings.lists[static_cast<std::size_t>(list)]) {
      if (IsTypedDestination(row)) counters.CountManualEntry(list);
    }
  }
}

}  // namespace dorvisk
