#include "privacy/sqlite_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "platform/core/text.h"
#include "platform/fs/fs.h"
#include "privacy/store_copy.h"

namespace privacy {
namespace {

const SQLiteUtil::ExecResult kSuccess{{true, ""}};
const SQLiteUtil::ExecResult kError{{false, "Error"}};

// "file://" URIs let a read-only open ask for an immutable store; the three
// characters that mean something in a URI are escaped.
std::string uriPath(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    switch (c) {
      case '%': out += "%25"; break;
      case '?': out += "%3F"; break;
      case '#': out += "%23"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// A store in WAL mode says so in its header (file format versions 2).
bool isWalStore(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<unsigned char, 20> header{};
  ssize_t n = ::pread(fd, header.data(), header.size(), 0);
  ::close(fd);
  static constexpr char kMagic[] = "SQLite format 3";  // and its NUL
  return n == static_cast<ssize_t>(header.size()) && std::memcmp(header.data(), kMagic, sizeof kMagic) == 0 &&
         header[18] == 2;
}

// How a read-only open reaches a store without creating or changing a file
// beside it. A WAL store opened the normal way gets a "-shm" (and a "-wal")
// next to it, so one is opened the normal way only while both are there (the
// browser is running and keeps them).
enum class ReadAccess { Direct, Immutable, PrivateCopy };

// A log without a frame: its header alone, or nothing (a cleanly closed browser
// leaves it empty).
constexpr off_t kWalHeaderBytes = 32;

ReadAccess readAccess(const std::string& path) {
  if (!isWalStore(path)) return ReadAccess::Direct;
  const auto wal = platform::fs::entryAt(path + "-wal");
  // Without a log, or with an empty one, every page is in the store itself.
  if (!wal) return ReadAccess::Immutable;
  if (platform::fs::fileExists(path + "-shm")) return ReadAccess::Direct;
  if (wal->isRegularFile && wal->fileSize.value_or(0) <= kWalHeaderBytes) return ReadAccess::Immutable;
  // Pages only the log holds are read from a private copy of both.
  return ReadAccess::PrivateCopy;
}

std::string fileURI(const std::string& path, bool immutable) {
  return "file://" + uriPath(path) + (immutable ? "?immutable=1" : "");
}

SQLiteUtil::QueryStatus statusOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_DONE:
    case SQLITE_OK:
      return SQLiteUtil::QueryStatus::Done;
    case SQLITE_ERROR:  // no such table or column, a syntax error
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
      return SQLiteUtil::QueryStatus::StatementFailed;
    default:  // busy, locked, corrupt, not a database, I/O, ...
      return SQLiteUtil::QueryStatus::StoreUnreadable;
  }
}

int bindAll(sqlite3_stmt* stmt, const std::vector<SQLiteUtil::Value>& bindings) {
  for (size_t i = 0; i < bindings.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const auto& value = bindings[i];
    int rc = std::holds_alternative<int64_t>(value)
                 ? sqlite3_bind_int64(stmt, index, std::get<int64_t>(value))
                 : sqlite3_bind_text64(stmt, index, std::get<std::string>(value).data(),
                                       std::get<std::string>(value).size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

std::string utf8Text(const unsigned char* text, int bytes) {
  if (text == nullptr || bytes <= 0) return {};
  return platform::textOfField(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

// Where each column's value goes in a row: its name, and for a name that
// occurs more than once also "<table>.<name>".
struct ColumnKeys {
  std::string name;
  std::string qualified;
};

std::vector<ColumnKeys> columnKeys(sqlite3_stmt* stmt) {
  const int n = sqlite3_column_count(stmt);
  std::vector<ColumnKeys> keys(static_cast<size_t>(n));
  std::unordered_map<std::string, int> seen;
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    keys[i].name = name ? name : "";
    ++seen[keys[i].name];
  }
  for (int i = 0; i < n; ++i) {
    if (seen[keys[i].name] < 2) continue;
    const char* table = sqlite3_column_table_name(stmt, i);
    keys[i].qualified = std::string(table ? table : "") + "." + keys[i].name;
  }
  return keys;
}

}  // namespace

SQLiteUtil& SQLiteUtil::shareInstance() {
  static SQLiteUtil* shared = new SQLiteUtil();  // never destroyed: used until exit
  return *shared;
}

void SQLiteUtil::beginSession() {
  std::unique_lock lock(mutex_);
  const auto me = std::this_thread::get_id();
  if (owner_ == me) return;
  sessionEnded_.wait(lock, [&] { return !owner_.has_value(); });
  owner_ = me;
}

void SQLiteUtil::endSession() {
  {
    std::lock_guard lock(mutex_);
    owner_.reset();
  }
  sessionEnded_.notify_one();
}

bool SQLiteUtil::ownsSession() {
  std::lock_guard lock(mutex_);
  return owner_ == std::this_thread::get_id();
}

sqlite3* SQLiteUtil::sessionConnection() { return ownsSession() ? db_.get() : nullptr; }

bool SQLiteUtil::openDB(const std::string& dbPath, OpenMode mode) {
  beginSession();
  db_.reset();
  copy_.reset();
  if (dbPath.empty() || dbPath.front() != '/' || dbPath.find('\0') != std::string::npos) {
    endSession();
    return false;
  }
  int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_URI;
  std::string uri = fileURI(dbPath, false);
  if (mode == OpenMode::ReadOnly) {
    switch (readAccess(dbPath)) {
      case ReadAccess::Direct:
        break;
      case ReadAccess::Immutable:
        uri = fileURI(dbPath, true);
        break;
      case ReadAccess::PrivateCopy:
        copy_ = PrivateStoreCopy::make(dbPath);
        if (!copy_) {
          endSession();
          return false;
        }
        // The copy is ours: SQLite may add its index and log beside it.
        uri = fileURI(copy_->path(), false);
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI;
        break;
    }
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &raw, flags, nullptr);
  SqliteHandle handle(raw);  // a failed open still hands out a handle to close
  if (rc != SQLITE_OK) {
    handle.reset();
    copy_.reset();
    endSession();
    return false;
  }
  db_ = std::move(handle);
  return true;
}

bool SQLiteUtil::closeDB(const std::string& /*dbPath*/, bool queryOrExec) {
  if (!ownsSession()) return false;
  bool closed = false;
  if (sqlite3* raw = db_.release()) {
    int rc = queryOrExec ? sqlite3_close_v2(raw) : sqlite3_close(raw);
    // A plain close refuses while statements are pending; never leak the handle.
    if (rc == SQLITE_BUSY && !queryOrExec) sqlite3_close_v2(raw);
    closed = rc == SQLITE_OK;
  }
  copy_.reset();
  endSession();
  return closed;
}

SQLiteUtil::ExecResult SQLiteUtil::execSQL(const std::string& SQL) {
  sqlite3* db = sessionConnection();
  if (!db) return kError;
  return sqlite3_exec(db, SQL.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? kSuccess : kError;
}

SQLiteUtil::ExecResult SQLiteUtil::execSQL(const std::string& SQL, const std::vector<Value>& bindings) {
  sqlite3* db = sessionConnection();
  if (!db) return kError;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, SQL.c_str(), -1, &raw, nullptr) != SQLITE_OK) return kError;
  SqliteStatement stmt(raw);
  if (!stmt) return kSuccess;  // an empty statement
  if (bindAll(stmt.get(), bindings) != SQLITE_OK) return kError;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE ? kSuccess : kError;
}

void SQLiteUtil::setBusyTimeout(std::chrono::milliseconds wait) {
  if (sqlite3* db = sessionConnection()) sqlite3_busy_timeout(db, static_cast<int>(wait.count()));
}

SQLiteUtil::Statement SQLiteUtil::prepare(const std::string& sql) {
  sqlite3* db = sessionConnection();
  if (!db) return {};
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  SqliteStatement stmt(raw);
  if (rc != SQLITE_OK || !stmt) return {};
  return Statement(db, std::move(stmt));
}

std::optional<int64_t> SQLiteUtil::Statement::run(const std::vector<Value>& bindings) {
  if (!stmt_) return std::nullopt;
  sqlite3_stmt* stmt = stmt_.get();
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (bindAll(stmt, bindings) != SQLITE_OK) return std::nullopt;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  const int64_t changed = sqlite3_changes64(db_);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) return std::nullopt;
  return changed;
}

std::vector<SQLiteUtil::Row> SQLiteUtil::queryDBData(const std::string& querySQL) {
  return query(querySQL).rows;
}

SQLiteUtil::QueryResult SQLiteUtil::query(const std::string& querySQL, const std::vector<Value>& bindings) {
  QueryResult result;
  if (querySQL.empty()) return result;
  sqlite3* db = sessionConnection();
  if (!db) {
    result.status = QueryStatus::StoreUnreadable;
    return result;
  }
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, querySQL.c_str(), -1, &raw, nullptr);
  SqliteStatement stmt(raw);
  if (rc != SQLITE_OK) {
    result.status = statusOf(rc);
    return result;
  }
  if (!stmt) return result;  // only blanks or comments
  if (rc = bindAll(stmt.get(), bindings); rc != SQLITE_OK) {
    result.status = statusOf(rc);
    return result;
  }
  const auto keys = columnKeys(stmt.get());
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    Row row;
    row.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      const int column = static_cast<int>(i);
      const unsigned char* text = sqlite3_column_text(stmt.get(), column);
      std::string value = utf8Text(text, sqlite3_column_bytes(stmt.get(), column));
      if (!keys[i].qualified.empty()) row[keys[i].qualified] = value;
      row[keys[i].name] = std::move(value);
    }
    result.rows.push_back(std::move(row));
  }
  result.status = statusOf(rc);
  return result;
}

}  // namespace privacy
