#include "privacy/sqlite_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "platform/core/text.h"
#include "privacy/profile_files.h"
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
bool isWalStore(int fd) {
  std::array<unsigned char, 20> header{};
  const ssize_t n = ::pread(fd, header.data(), header.size(), 0);
  static constexpr char kMagic[] = "SQLite format 3";  // and its NUL
  return n == static_cast<ssize_t>(header.size()) && std::memcmp(header.data(), kMagic, sizeof kMagic) == 0 &&
         header[18] == 2;
}

// How a read-only open reaches a store without creating or changing a byte
// beside it. SQLite opening a WAL store the normal way creates a "-shm" and a
// "-wal", or rewrites an existing index, so a WAL store is never opened in
// place for reading: as an immutable file when its log holds no frame, else
// through a private copy of the store and its log.
enum class ReadAccess { Direct, Immutable, PrivateCopy, Refused };

// A log without a frame: its header alone, or nothing (a cleanly closed browser
// leaves it empty).
constexpr off_t kWalHeaderBytes = 32;

// A file SQLite may open beside the store (its log, index or journal): nothing
// there, or a regular file. Anything else would be opened by SQLite itself,
// links followed and pipes waited on.
bool besideIsUsable(const std::string& path) { return openProfileFile(path).state != ProfileFileState::Refused; }

ReadAccess readAccess(const std::string& path, int storeFd) {
  if (!isWalStore(storeFd)) return besideIsUsable(path + "-journal") ? ReadAccess::Direct : ReadAccess::Refused;
  const ProfileFile wal = openProfileFile(path + "-wal");
  switch (wal.state) {
    case ProfileFileState::Missing:  // every page is in the store itself
      return ReadAccess::Immutable;
    case ProfileFileState::Refused:
      return ReadAccess::Refused;
    case ProfileFileState::Regular:
      break;
  }
  // Pages only the log holds are read from a private copy of both.
  return wal.size <= kWalHeaderBytes ? ReadAccess::Immutable : ReadAccess::PrivateCopy;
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
  const auto size = static_cast<size_t>(bytes);
  const char* chars = reinterpret_cast<const char*>(text);
  // Plain ASCII without a NUL, as nearly every address and number is, is its
  // own text: copied whole instead of checked byte by byte.
  bool plain = true;
  for (size_t i = 0; plain && i < size; ++i) plain = text[i] != 0 && text[i] < 0x80;
  return plain ? std::string(chars, size) : platform::textOfField(chars, size);
}

}  // namespace

// Where each column's value goes in a row: its name, and for a name that
// occurs more than once also "<table>.<name>"; and the column of each key,
// the later one for a shared bare name.
struct SQLiteUtil::RowView::Columns {
  struct Keys {
    std::string name;
    std::string qualified;
  };
  std::vector<Keys> keys;
  std::unordered_map<std::string, int> index;

  explicit Columns(sqlite3_stmt* stmt) {
    const int n = sqlite3_column_count(stmt);
    keys.resize(static_cast<size_t>(n));
    std::unordered_map<std::string, int> seen;
    for (int i = 0; i < n; ++i) {
      const char* name = sqlite3_column_name(stmt, i);
      keys[i].name = name ? name : "";
      ++seen[keys[i].name];
    }
    for (int i = 0; i < n; ++i) {
      if (seen[keys[i].name] > 1) {
        const char* table = sqlite3_column_table_name(stmt, i);
        keys[i].qualified = std::string(table ? table : "") + "." + keys[i].name;
        index[keys[i].qualified] = i;
      }
      index[keys[i].name] = i;
    }
  }
};

std::optional<std::string> SQLiteUtil::RowView::text(const std::string& name) const {
  const auto found = columns_.index.find(name);
  if (found == columns_.index.end()) return std::nullopt;
  const int column = found->second;
  return utf8Text(sqlite3_column_text(stmt_, column), sqlite3_column_bytes(stmt_, column));
}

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
  auto refuse = [this] {
    copy_.reset();
    endSession();
    return false;
  };
  if (dbPath.empty() || dbPath.front() != '/' || dbPath.find('\0') != std::string::npos) return refuse();
  // The store itself is checked before SQLite sees its path, and SQLite is
  // told not to follow a link there either.
  const ProfileFile store = openProfileFile(dbPath);
  if (store.state != ProfileFileState::Regular) return refuse();
  int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW;
  std::string uri = fileURI(dbPath, false);
  if (mode == OpenMode::ReadWrite) {
    for (const char* beside : {"-wal", "-shm", "-journal"})
      if (!besideIsUsable(dbPath + beside)) return refuse();
    flags |= SQLITE_OPEN_READWRITE;
  } else {
    switch (readAccess(dbPath, store.fd.get())) {
      case ReadAccess::Refused:
        return refuse();
      case ReadAccess::Direct:
        flags |= SQLITE_OPEN_READONLY;
        break;
      case ReadAccess::Immutable:
        flags |= SQLITE_OPEN_READONLY;
        uri = fileURI(dbPath, true);
        break;
      case ReadAccess::PrivateCopy:
        copy_ = PrivateStoreCopy::make(dbPath);
        if (!copy_) return refuse();
        // The copy is ours: SQLite may add its index and log beside it.
        uri = fileURI(copy_->path(), false);
        flags |= SQLITE_OPEN_READWRITE;
        break;
    }
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &raw, flags, nullptr);
  SqliteHandle handle(raw);  // a failed open still hands out a handle to close
  if (rc != SQLITE_OK) {
    handle.reset();
    return refuse();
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
  result.status = forEachRow(querySQL, bindings, [&result](const RowView& view) {
    const auto& keys = view.columns_.keys;
    Row row;
    row.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      const int column = static_cast<int>(i);
      std::string value = utf8Text(sqlite3_column_text(view.stmt_, column), sqlite3_column_bytes(view.stmt_, column));
      if (!keys[i].qualified.empty()) row[keys[i].qualified] = value;
      row[keys[i].name] = std::move(value);
    }
    result.rows.push_back(std::move(row));
  });
  return result;
}

SQLiteUtil::QueryStatus SQLiteUtil::forEachRow(const std::string& querySQL, const std::vector<Value>& bindings,
                                               const RowHandler& onRow) {
  if (querySQL.empty()) return QueryStatus::Done;
  sqlite3* db = sessionConnection();
  if (!db) return QueryStatus::StoreUnreadable;
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, querySQL.c_str(), -1, &raw, nullptr);
  SqliteStatement stmt(raw);
  if (rc != SQLITE_OK) return statusOf(rc);
  if (!stmt) return QueryStatus::Done;  // only blanks or comments
  if (rc = bindAll(stmt.get(), bindings); rc != SQLITE_OK) return statusOf(rc);
  const RowView::Columns columns(stmt.get());
  const RowView view(stmt.get(), columns);
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) onRow(view);
  return statusOf(rc);
}

}  // namespace privacy
