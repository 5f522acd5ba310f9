// The spooler store: printers and their printer data.
#include "spooler_names.h"
#include "spooler_store.h"

namespace platform::internal::spooler {

using sqlite::Statement;

namespace {

#define NORVANE_PRINTER_COLUMNS                                                                           \
  "id, server, name, share, port, driver, comment, location, sep_file, print_processor, datatype, "      \
  "parameters, attributes, priority, default_priority, start_time, until_time, status, devmode, security"

constexpr const char kSelectPrinters[] = "SELECT " NORVANE_PRINTER_COLUMNS " FROM printers ORDER BY id";
constexpr const char kSelectPrinterByFold[] = "SELECT " NORVANE_PRINTER_COLUMNS " FROM printers WHERE fold = ?1";
constexpr const char kSelectPrinterById[] = "SELECT " NORVANE_PRINTER_COLUMNS " FROM printers WHERE id = ?1";
constexpr const char kInsertPrinter[] =
    "INSERT INTO printers(server, name, fold, share, port, driver, comment, location, sep_file, print_processor,"
    " datatype, parameters, attributes, priority, default_priority, start_time, until_time, status, devmode,"
    " security) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)";
constexpr const char kUpdatePrinter[] =
    "UPDATE printers SET share = ?2, port = ?3, driver = ?4, comment = ?5, location = ?6, sep_file = ?7,"
    " print_processor = ?8, datatype = ?9, parameters = ?10, attributes = ?11, priority = ?12,"
    " default_priority = ?13, start_time = ?14, until_time = ?15, devmode = ?16 WHERE id = ?1";
constexpr const char kUpdateSecurity[] = "UPDATE printers SET security = ?2 WHERE id = ?1";
constexpr const char kDeletePrinter[] = "DELETE FROM printers WHERE id = ?1";
constexpr const char kDeletePrinterData[] = "DELETE FROM printer_data WHERE printer = ?1";
constexpr const char kDeletePrinterJobs[] = "DELETE FROM jobs WHERE printer = ?1";

#undef NORVANE_PRINTER_COLUMNS

constexpr const char kSelectData[] =
    "SELECT name, type, data FROM printer_data WHERE printer = ?1 AND key_fold = ?2 AND fold = ?3";
constexpr const char kUpsertData[] =
    "INSERT INTO printer_data(printer, key_fold, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
    " ON CONFLICT(printer, key_fold, fold) DO UPDATE SET type = excluded.type, data = excluded.data";
constexpr const char kDeleteData[] = "DELETE FROM printer_data WHERE printer = ?1 AND key_fold = ?2 AND fold = ?3";

void ReadPrinterRow(const Statement& select, PrinterRow* printer) {
  int column = 0;
  auto text = [&] { return select.Text(column++); };
  auto number = [&] { return static_cast<DWORD>(select.Integer(column++)); };
  printer->id = select.Integer(column++);
  printer->server = text();
  printer->name = text();
  printer->share = text();
  printer->port = text();
  printer->driver = text();
  printer->comment = text();
  printer->location = text();
  printer->sep_file = text();
  printer->print_processor = text();
  printer->datatype = text();
  printer->parameters = text();
  printer->attributes = number();
  printer->priority = number();
  printer->default_priority = number();
  printer->start_time = number();
  printer->until_time = number();
  printer->status = number();
  printer->devmode = select.Blob(column++);
  printer->security = select.Blob(column++);
}

}  // namespace

DWORD Store::ListPrinters(std::vector<PrinterRow>* printers) {
  printers->clear();
  Statement select(*this, kSelectPrinters);
  while (select.Step()) ReadPrinterRow(select, &printers->emplace_back());
  return select.status();
}

DWORD Store::FindPrinter(std::u16string_view full_name, PrinterRow* printer) {
  Statement select(*this, kSelectPrinterByFold);
  select.BindText(1, FoldName(full_name));
  if (!select.Step()) return select.NoRow(ERROR_INVALID_PRINTER_NAME);
  ReadPrinterRow(select, printer);
  return ERROR_SUCCESS;
}

DWORD Store::GetPrinter(std::int64_t id, PrinterRow* printer) {
  Statement select(*this, kSelectPrinterById);
  select.Bind(1, id);
  if (!select.Step()) return select.NoRow(ERROR_INVALID_HANDLE);
  ReadPrinterRow(select, printer);
  return ERROR_SUCCESS;
}

DWORD Store::InsertPrinter(const PrinterRow& printer, std::int64_t* id) {
  std::u16string full_name = FullPrinterName(printer.server, printer.name);
  PrinterRow existing;
  DWORD found = FindPrinter(full_name, &existing);
  if (found == ERROR_SUCCESS) return ERROR_PRINTER_ALREADY_EXISTS;
  if (found != ERROR_INVALID_PRINTER_NAME) return found;

  Statement insert(*this, kInsertPrinter);
  int index = 1;
  auto text = [&](std::u16string_view value) { insert.BindText(index++, value); };
  auto number = [&](DWORD value) { insert.Bind(index++, std::int64_t{value}); };
  text(printer.server);
  text(printer.name);
  text(FoldName(full_name));
  text(printer.share);
  text(printer.port);
  text(printer.driver);
  text(printer.comment);
  text(printer.location);
  text(printer.sep_file);
  text(printer.print_processor);
  text(printer.datatype);
  text(printer.parameters);
  number(printer.attributes);
  number(printer.priority);
  number(printer.default_priority);
  number(printer.start_time);
  number(printer.until_time);
  number(printer.status);
  insert.Bind(index++, printer.devmode);
  insert.Bind(index++, printer.security);
  if (DWORD code = insert.Run(); code != ERROR_SUCCESS) return code;
  *id = LastInsertRowId();
  return ERROR_SUCCESS;
}

DWORD Store::UpdatePrinter(const PrinterRow& printer) {
  Statement update(*this, kUpdatePrinter);
  update.Bind(1, printer.id);
  int index = 2;
  auto text = [&](std::u16string_view value) { update.BindText(index++, value); };
  auto number = [&](DWORD value) { update.Bind(index++, std::int64_t{value}); };
  text(printer.share);
  text(printer.port);
  text(printer.driver);
  text(printer.comment);
  text(printer.location);
  text(printer.sep_file);
  text(printer.print_processor);
  text(printer.datatype);
  text(printer.parameters);
  number(printer.attributes);
  number(printer.priority);
  number(printer.default_priority);
  number(printer.start_time);
  number(printer.until_time);
  update.Bind(index++, printer.devmode);
  if (DWORD code = update.Run(); code != ERROR_SUCCESS) return code;
  return Changes() > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

DWORD Store::UpdatePrinterSecurity(std::int64_t id, std::span<const BYTE> security) {
  Statement update(*this, kUpdateSecurity);
  update.Bind(1, id);
  update.Bind(2, security);
  if (DWORD code = update.Run(); code != ERROR_SUCCESS) return code;
  return Changes() > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

DWORD Store::DeletePrinter(std::int64_t id) {
  for (const char* sql : {kDeletePrinterData, kDeletePrinterJobs, kDeletePrinter}) {
    Statement remove(*this, sql);
    remove.Bind(1, id);
    if (DWORD code = remove.Run(); code != ERROR_SUCCESS) return code;
  }
  return ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Printer data.

DWORD Store::ReadData(std::int64_t printer, std::u16string_view key, std::u16string_view name, PrinterDataRow* row) {
  Statement select(*this, kSelectData);
  select.Bind(1, printer);
  select.BindText(2, FoldName(key));
  select.BindText(3, FoldName(name));
  if (!select.Step()) return select.NoRow(ERROR_FILE_NOT_FOUND);
  row->name = select.Text(0);
  row->type = static_cast<DWORD>(select.Integer(1));
  row->data = select.Blob(2);
  return ERROR_SUCCESS;
}

DWORD Store::WriteData(std::int64_t printer, std::u16string_view key, std::u16string_view name, DWORD type,
                       std::span<const BYTE> data) {
  Statement upsert(*this, kUpsertData);
  upsert.Bind(1, printer);
  upsert.BindText(2, FoldName(key));
  upsert.BindText(3, name);
  upsert.BindText(4, FoldName(name));
  upsert.Bind(5, std::int64_t{type});
  upsert.Bind(6, data);
  return upsert.Run();
}

DWORD Store::DeleteData(std::int64_t printer, std::u16string_view key, std::u16string_view name) {
  Statement remove(*this, kDeleteData);
  remove.Bind(1, printer);
  remove.BindText(2, FoldName(key));
  remove.BindText(3, FoldName(name));
  if (DWORD code = remove.Run(); code != ERROR_SUCCESS) return code;
  return Changes() > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace platform::internal::spooler
