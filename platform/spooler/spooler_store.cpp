// The spooler store: opening and setting up spooler.db, the machine's
// numbers, ports and drivers.
#include "spooler_store.h"

#include <random>

#include "platform/base/machine_root.h"
#include "platform/spooler/spooler.h"
#include "spooler_job_recovery.h"
#include "spooler_names.h"

namespace platform::internal::spooler {

using sqlite::Statement;

namespace {

// 2: jobs keep the reason they failed with.
constexpr int kSchemaVersion = 2;
constexpr std::size_t kStoresPerThread = 4;

constexpr const char kCreateSchema[] =
    "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS ports("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, name BLOB NOT NULL, fold BLOB NOT NULL UNIQUE,"
    "  kind INTEGER NOT NULL, host BLOB NOT NULL, port_number INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS drivers("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, name BLOB NOT NULL, fold BLOB NOT NULL,"
    "  environment BLOB NOT NULL, env_fold BLOB NOT NULL, version INTEGER NOT NULL,"
    "  driver_path BLOB NOT NULL, data_file BLOB NOT NULL, config_file BLOB NOT NULL,"
    "  help_file BLOB NOT NULL, dependent_files BLOB NOT NULL, monitor BLOB NOT NULL,"
    "  default_datatype BLOB NOT NULL, UNIQUE(fold, env_fold));"
    "CREATE TABLE IF NOT EXISTS printers("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, server BLOB NOT NULL, name BLOB NOT NULL,"
    "  fold BLOB NOT NULL UNIQUE, share BLOB NOT NULL, port BLOB NOT NULL, driver BLOB NOT NULL,"
    "  comment BLOB NOT NULL, location BLOB NOT NULL, sep_file BLOB NOT NULL,"
    "  print_processor BLOB NOT NULL, datatype BLOB NOT NULL, parameters BLOB NOT NULL,"
    "  attributes INTEGER NOT NULL, priority INTEGER NOT NULL, default_priority INTEGER NOT NULL,"
    "  start_time INTEGER NOT NULL, until_time INTEGER NOT NULL, status INTEGER NOT NULL,"
    "  devmode BLOB NOT NULL, security BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS printer_data("
    "  id INTEGER PRIMARY KEY, printer INTEGER NOT NULL, key_fold BLOB NOT NULL, name BLOB NOT NULL,"
    "  fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(printer, key_fold, fold));"
    "CREATE TABLE IF NOT EXISTS jobs("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, printer INTEGER NOT NULL, document BLOB NOT NULL,"
    "  user BLOB NOT NULL, machine BLOB NOT NULL, datatype BLOB NOT NULL, output_file BLOB NOT NULL,"
    "  status INTEGER NOT NULL, size INTEGER NOT NULL, pages INTEGER NOT NULL, submitted INTEGER NOT NULL,"
    "  devmode BLOB NOT NULL, spool_file BLOB NOT NULL, reason INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS jobs_of_printer ON jobs(printer, id);";

constexpr const char kSelectUserVersion[] = "PRAGMA user_version";
constexpr const char kSetUserVersion[] = "PRAGMA user_version = 2";
constexpr const char kAddJobReason[] = "ALTER TABLE jobs ADD COLUMN reason INTEGER NOT NULL DEFAULT 0";
constexpr const char kInsertMeta[] = "INSERT OR IGNORE INTO meta(name, value) VALUES(?1, ?2)";
constexpr const char kSelectMeta[] = "SELECT value FROM meta WHERE name = ?1";
constexpr const char* kMachineNumberNames[] = {"machine1", "machine2", "machine3"};

constexpr const char kSelectPorts[] = "SELECT id, name, kind, host, port_number FROM ports ORDER BY id";
constexpr const char kSelectPort[] = "SELECT id, name, kind, host, port_number FROM ports WHERE fold = ?1";
constexpr const char kInsertPort[] =
    "INSERT INTO ports(name, fold, kind, host, port_number) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char kDeletePort[] = "DELETE FROM ports WHERE id = ?1";
constexpr const char kSelectPortUser[] = "SELECT 1 FROM printers WHERE port = ?1 LIMIT 1";
constexpr const char kSelectPrinterPorts[] = "SELECT port FROM printers";

constexpr const char kUpsertDriver[] =
    "INSERT INTO drivers(name, fold, environment, env_fold, version, driver_path, data_file, config_file,"
    " help_file, dependent_files, monitor, default_datatype) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"
    " ON CONFLICT(fold, env_fold) DO UPDATE SET name = excluded.name, environment = excluded.environment,"
    " version = excluded.version, driver_path = excluded.driver_path, data_file = excluded.data_file,"
    " config_file = excluded.config_file, help_file = excluded.help_file,"
    " dependent_files = excluded.dependent_files, monitor = excluded.monitor,"
    " default_datatype = excluded.default_datatype";
constexpr const char kSelectDriver[] =
    "SELECT name, environment, version, driver_path, data_file, config_file, help_file, dependent_files,"
    " monitor, default_datatype FROM drivers WHERE fold = ?1 AND env_fold = ?2";

thread_local sqlite::ThreadConnections<Store, kStoresPerThread> t_stores;

DWORD RandomMachineNumber() {
  std::random_device device;
  DWORD value = device();
  return value == 0 ? 1 : value;
}

void ReadPortRow(const Statement& select, PortRow* port) {
  port->id = select.Integer(0);
  port->name = select.Text(1);
  port->kind = select.Integer(2) == static_cast<std::int64_t>(PortKind::kTcp) ? PortKind::kTcp : PortKind::kLocal;
  port->host = select.Text(3);
  port->port_number = static_cast<DWORD>(select.Integer(4));
}

}  // namespace

std::filesystem::path SpoolerDatabasePath() { return MachineRoot() / "spooler.db"; }

DWORD Store::ForCurrentMachine(Store** store) { return t_stores.Get(SpoolerDatabasePath(), store); }

DWORD Store::OpenNew(const std::filesystem::path& path, std::unique_ptr<Store>* out) {
  std::unique_ptr<Store> store(new Store);
  if (DWORD code = store->OpenFile(path, kBusyTimeoutMs); code != ERROR_SUCCESS) return code;
  if (DWORD code = store->SetUpSchema(); code != ERROR_SUCCESS) return code;
  if (DWORD code = store->ReadMachineNumbers(); code != ERROR_SUCCESS) return code;
  RecoverJobsOnFirstOpen(*store, path);
  *out = std::move(store);
  return ERROR_SUCCESS;
}

DWORD Store::SetUpSchema() {
  auto version = [this](int* out) {
    Statement select(*this, kSelectUserVersion);
    if (!select.Step()) return select.NoRow(ERROR_BADDB);
    *out = static_cast<int>(select.Integer(0));
    return DWORD{ERROR_SUCCESS};
  };
  int current = 0;
  if (DWORD code = version(&current); code != ERROR_SUCCESS) return code;
  if (current >= kSchemaVersion) return ERROR_SUCCESS;

  // Another process may be making the same database: decide under the write lock.
  Transaction transaction(*this);
  if (DWORD code = transaction.BeginWrite(); code != ERROR_SUCCESS) return code;
  if (DWORD code = version(&current); code != ERROR_SUCCESS) return code;
  if (current >= kSchemaVersion) return transaction.Commit();
  if (current == 1) {
    // A database of the first version has everything but the jobs' reasons.
    if (DWORD code = Execute(kAddJobReason); code != ERROR_SUCCESS) return code;
    if (DWORD code = Execute(kSetUserVersion); code != ERROR_SUCCESS) return code;
    return transaction.Commit();
  }

  if (DWORD code = Execute(kCreateSchema); code != ERROR_SUCCESS) return code;
  for (const char* name : kMachineNumberNames) {
    Statement insert(*this, kInsertMeta);
    std::string_view text(name);
    insert.Bind(1, std::span<const BYTE>(reinterpret_cast<const BYTE*>(text.data()), text.size()));
    insert.Bind(2, std::int64_t{RandomMachineNumber()});
    if (DWORD code = insert.Run(); code != ERROR_SUCCESS) return code;
  }
  PortRow file_port;
  file_port.name = kFilePortName;
  if (DWORD code = InsertPort(file_port); code != ERROR_SUCCESS) return code;
  if (DWORD code = Execute(kSetUserVersion); code != ERROR_SUCCESS) return code;
  return transaction.Commit();
}

DWORD Store::ReadMachineNumbers() {
  for (std::size_t i = 0; i < machine_numbers_.size(); ++i) {
    std::string_view text(kMachineNumberNames[i]);
    Statement select(*this, kSelectMeta);
    select.Bind(1, std::span<const BYTE>(reinterpret_cast<const BYTE*>(text.data()), text.size()));
    if (!select.Step()) return select.NoRow(ERROR_BADDB);
    machine_numbers_[i] = static_cast<DWORD>(select.Integer(0));
  }
  return ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Ports.

DWORD Store::ListPorts(std::vector<PortRow>* ports) {
  ports->clear();
  Statement select(*this, kSelectPorts);
  while (select.Step()) ReadPortRow(select, &ports->emplace_back());
  return select.status();
}

DWORD Store::FindPort(std::u16string_view name, PortRow* port) {
  Statement select(*this, kSelectPort);
  select.BindText(1, FoldName(name));
  if (!select.Step()) return select.NoRow(ERROR_UNKNOWN_PORT);
  ReadPortRow(select, port);
  return ERROR_SUCCESS;
}

DWORD Store::InsertPort(const PortRow& port) {
  PortRow existing;
  DWORD found = FindPort(port.name, &existing);
  if (found == ERROR_SUCCESS) return ERROR_ALREADY_EXISTS;
  if (found != ERROR_UNKNOWN_PORT) return found;
  Statement insert(*this, kInsertPort);
  insert.BindText(1, port.name);
  insert.BindText(2, FoldName(port.name));
  insert.Bind(3, static_cast<std::int64_t>(port.kind));
  insert.BindText(4, port.host);
  insert.Bind(5, std::int64_t{port.port_number});
  return insert.Run();
}

DWORD Store::DeletePort(std::int64_t id) {
  Statement remove(*this, kDeletePort);
  remove.Bind(1, id);
  return remove.Run();
}

DWORD Store::PortInUse(std::u16string_view name, bool* in_use) {
  // Printers keep the port name as written; compare folded.
  *in_use = false;
  std::u16string fold = FoldName(name);
  Statement select(*this, kSelectPrinterPorts);
  while (select.Step()) {
    if (FoldName(select.Text(0)) == fold) {
      *in_use = true;
      break;
    }
  }
  return select.status();
}

// ---------------------------------------------------------------------------
// Drivers.

DWORD Store::UpsertDriver(const DriverRow& driver) {
  Statement upsert(*this, kUpsertDriver);
  upsert.BindText(1, driver.name);
  upsert.BindText(2, FoldName(driver.name));
  upsert.BindText(3, driver.environment);
  upsert.BindText(4, FoldName(driver.environment));
  upsert.Bind(5, std::int64_t{driver.version});
  upsert.BindText(6, driver.driver_path);
  upsert.BindText(7, driver.data_file);
  upsert.BindText(8, driver.config_file);
  upsert.BindText(9, driver.help_file);
  upsert.BindText(10, driver.dependent_files);
  upsert.BindText(11, driver.monitor);
  upsert.BindText(12, driver.default_datatype);
  return upsert.Run();
}

DWORD Store::FindDriver(std::u16string_view name, std::u16string_view environment, DriverRow* driver) {
  Statement select(*this, kSelectDriver);
  select.BindText(1, FoldName(name));
  select.BindText(2, FoldName(environment));
  if (!select.Step()) return select.NoRow(ERROR_UNKNOWN_PRINTER_DRIVER);
  driver->name = select.Text(0);
  driver->environment = select.Text(1);
  driver->version = static_cast<DWORD>(select.Integer(2));
  driver->driver_path = select.Text(3);
  driver->data_file = select.Text(4);
  driver->config_file = select.Text(5);
  driver->help_file = select.Text(6);
  driver->dependent_files = select.Text(7);
  driver->monitor = select.Text(8);
  driver->default_datatype = select.Text(9);
  return ERROR_SUCCESS;
}

}  // namespace platform::internal::spooler
