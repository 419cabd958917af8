#include "privacy/sqlite_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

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
      case '%':
        out += "%25";
        break;
      case '?':
        out += "%3F";
        break;
      case '#':
        out += "%23";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

constexpr unsigned char kMagic[] = "SQLite format 3";  // and its NUL

uint32_t bigEndian32(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}

// What a store's first page says of it: whether it is in WAL mode (file
// format versions 2), and how long it should be when its page count holds.
struct StoreHeader {
  bool wal = false;
  int64_t expectedBytes = 0;  // 0: not known
};

StoreHeader readHeader(int fd) {
  std::array<unsigned char, 100> header{};
  const ssize_t n = ::pread(fd, header.data(), header.size(), 0);
  StoreHeader out;
  if (n < 20 || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) return out;
  out.wal = header[18] == 2;
  if (n < static_cast<ssize_t>(header.size())) return out;
  const uint32_t pageSize = header[16] == 0 && header[17] == 1 ? 65536 : (uint32_t{header[16]} << 8) | header[17];
  const uint32_t pages = bigEndian32(&header[28]);
  // The count holds only when the change counter it was written with is current.
  if (pages != 0 && bigEndian32(&header[92]) == bigEndian32(&header[24])) out.expectedBytes = int64_t{pages} * pageSize;
  return out;
}

// How a read-only open reaches a store without creating or changing a byte
// beside it. SQLite opening a WAL store the normal way creates a "-shm" and a
// "-wal", or rewrites an existing index, so a WAL store is never opened in
// place for reading: as an immutable file when its log holds no frame, else
// through a private copy of the store and its log. A store a crashed writer
// left with a hot journal would be rolled back in place, which a read-only
// open refuses: it is read through a private copy with its journal.
enum class ReadAccess { Direct, Immutable, PrivateCopy, Refused };

// A log without a frame: its header alone, or nothing (a cleanly closed browser
// leaves it empty).
constexpr off_t kWalHeaderBytes = 32;

// Where SQLite keeps its locks in a store file: the pending, reserved and
// shared bytes above the first gigabyte.
constexpr off_t kLockBytesStart = 0x40000000;
constexpr off_t kLockBytesLength = 2 + 510;

// Whether another process holds a lock on the store (asked, never taken).
bool lockedByAnother(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockBytesStart;
  lock.l_len = kLockBytesLength;
  if (::fcntl(fd, F_GETLK, &lock) != 0) return true;  // not known: leave it to SQLite
  return lock.l_type != F_UNLCK;
}

// A journal that SQLite would roll back: it has content and its header is
// set (the writer synced it, then changed the store). A journal with a zeroed
// header belongs to a write that never reached the store.
bool isHotJournal(const ProfileFile& journal) {
  if (journal.size <= 0) return false;
  unsigned char first = 0;
  return ::pread(journal.fd.get(), &first, 1, 0) == 1 && first != 0;
}

const char* besideName(const std::string& suffix) {
  if (suffix == "-wal") return "its log";
  if (suffix == "-shm") return "its index";
  return "its journal";
}

struct ReadPlan {
  ReadAccess access = ReadAccess::Direct;
  std::string why{};     // Refused: the reason; PrivateCopy: why a copy is read
  ProfileFile beside{};  // PrivateCopy: the file copied with the store
  std::string suffix{};
};

ReadPlan readPlan(int folderFd, const std::string& name, const ProfileFile& store, const StoreHeader& header) {
  const std::string suffix = header.wal ? "-wal" : "-journal";
  ProfileFile beside = openFileAt(folderFd, name + suffix);
  if (beside.state == ProfileFileState::Refused)
    return {.access = ReadAccess::Refused, .why = std::string(besideName(suffix)) + ": " + beside.why};
  const bool there = beside.state == ProfileFileState::Regular;
  if (!header.wal) {
    // A journal that is hot while another program holds the store is that
    // program's write in progress: SQLite reads around it in place.
    if (there && store.size > 0 && isHotJournal(beside) && !lockedByAnother(store.fd.get()))
      return {.access = ReadAccess::PrivateCopy, .why = "hot journal", .beside = std::move(beside), .suffix = suffix};
    return {};
  }
  // Without frames in its log every page is in the store itself; pages only
  // the log holds are read from a private copy of both.
  if (!there || beside.size <= kWalHeaderBytes) return {.access = ReadAccess::Immutable};
  return {.access = ReadAccess::PrivateCopy, .why = "pages in its log", .beside = std::move(beside), .suffix = suffix};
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

// The VFS through which a store is reached in a folder held open: SQLite's
// own, except that a name through the folder's descriptor is kept as it is.
// SQLite's own would resolve the descriptor's entry to the folder's path and
// walk that again, which may lead to another folder by now. Locking,
// journals and the log work as in SQLite's own: they are its code, on the
// files in the held folder.
constexpr const char* kHeldFolderVfs = "sweepora-held-folder";
constexpr std::string_view kHeldFolderPrefix = "/proc/self/fd/";

struct HeldFolderVfs {
  sqlite3_vfs vfs;  // first: SQLite hands its address back
  sqlite3_vfs* base;
};

int heldFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  sqlite3_vfs* base = reinterpret_cast<HeldFolderVfs*>(vfs)->base;
  const std::string_view path(name);
  if (!path.starts_with(kHeldFolderPrefix)) return base->xFullPathname(base, name, size, out);
  if (path.size() + 1 > static_cast<size_t>(size)) return SQLITE_CANTOPEN;
  std::memcpy(out, name, path.size() + 1);
  // A link at the file's own name is refused as SQLite's own VFS refuses it.
  struct stat st {};
  if (::lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) return SQLITE_OK_SYMLINK;
  return SQLITE_OK;
}

const char* heldFolderVfs() {
  static HeldFolderVfs held{};
  static std::once_flag registered;
  std::call_once(registered, [] {
    held.base = sqlite3_vfs_find(nullptr);
    held.vfs = *held.base;
    held.vfs.zName = kHeldFolderVfs;
    held.vfs.pNext = nullptr;
    held.vfs.xFullPathname = heldFullPathname;
    sqlite3_vfs_register(&held.vfs, /*makeDflt=*/0);
  });
  return kHeldFolderVfs;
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

void SQLiteUtil::beginOpen() {
  beginSession();
  db_.reset();
  copy_.reset();
  folder_.reset();
  storeBytes_ = expectedBytes_ = 0;
  lastFailureText().clear();
}

bool SQLiteUtil::refuseOpen(std::string why) {
  copy_.reset();
  folder_.reset();
  lastFailureText() = std::move(why);
  endSession();
  return false;
}

bool SQLiteUtil::openDB(const std::string& dbPath, OpenMode mode) {
  beginOpen();
  if (dbPath.empty()) return refuseOpen({});  // the store has no place here
  if (dbPath.front() != '/' || dbPath.find('\0') != std::string::npos) return refuseOpen("not a path");
  // The folders above the store are followed as the browser follows them.
  const size_t slash = dbPath.rfind('/');
  ProfileFolder folder = openProfileFolder(slash == 0 ? std::string("/") : dbPath.substr(0, slash));
  if (folder.state == ProfileFileState::Missing) return refuseOpen({});
  if (folder.state == ProfileFileState::Refused) return refuseOpen("its folder: " + folder.why);
  return openInFolder(std::move(folder.fd), dbPath.substr(slash + 1), mode);
}

bool SQLiteUtil::openDB(const ProfileFolder& folder, const std::string& name, OpenMode mode) {
  beginOpen();
  if (folder.state == ProfileFileState::Missing) return refuseOpen({});
  if (folder.state == ProfileFileState::Refused) return refuseOpen("its folder: " + folder.why);
  platform::UniqueFd held(::fcntl(folder.fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!held.valid()) return refuseOpen(std::strerror(errno));
  return openInFolder(std::move(held), name, mode);
}

bool SQLiteUtil::openInFolder(platform::UniqueFd folderFd, const std::string& name, OpenMode mode) {
  // The store and the files beside it are opened in the folder and checked
  // before SQLite sees them; SQLite then reaches them through the same open
  // folder, never by a path that could lead elsewhere by now.
  folder_ = std::move(folderFd);
  const int folder = folder_.get();
  ProfileFile store = openFileAt(folder, name);
  if (store.state != ProfileFileState::Regular) return refuseOpen(store.why);
  const StoreHeader header = readHeader(store.fd.get());
  storeBytes_ = store.size;
  expectedBytes_ = header.expectedBytes;
  const std::string inFolder = pathThrough(folder, name);

  int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW;
  std::string uri = fileURI(inFolder, false);
  if (mode == OpenMode::ReadWrite) {
    for (const std::string suffix : {"-wal", "-shm", "-journal"}) {
      const ProfileFile beside = openFileAt(folder, name + suffix);
      if (beside.state == ProfileFileState::Refused)
        return refuseOpen(std::string(besideName(suffix)) + ": " + beside.why);
    }
    flags |= SQLITE_OPEN_READWRITE;
  } else {
    ReadPlan plan = readPlan(folder, name, store, header);
    switch (plan.access) {
      case ReadAccess::Refused:
        return refuseOpen(std::move(plan.why));
      case ReadAccess::Direct:
        flags |= SQLITE_OPEN_READONLY;
        break;
      case ReadAccess::Immutable:
        flags |= SQLITE_OPEN_READONLY;
        uri = fileURI(inFolder, true);
        break;
      case ReadAccess::PrivateCopy: {
        std::string why;
        copy_ = PrivateStoreCopy::make(name, store.fd.get(), plan.suffix, plan.beside.fd.get(), why);
        if (!copy_) return refuseOpen(plan.why + ", and no private copy could be made: " + why);
        // The copy is ours: SQLite may roll it back, or add its index and log beside it.
        uri = fileURI(copy_->path(), false);
        flags |= SQLITE_OPEN_READWRITE;
        break;
      }
    }
  }
  // Closing any descriptor of a file drops every lock this process holds on
  // it: ours go before SQLite takes one.
  store.fd.reset();

  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &raw, flags, copy_ ? nullptr : heldFolderVfs());
  SqliteHandle handle(raw);  // a failed open still hands out a handle to close
  if (rc != SQLITE_OK) return refuseOpen(describe(rc, handle.get()));
  db_ = std::move(handle);
  return true;
}

std::string SQLiteUtil::describe(int rc, sqlite3* db) const {
  const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int primary = rc & 0xff;
  const bool unreadable = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR;
  if (unreadable && expectedBytes_ > storeBytes_)
    return "truncated: " + std::to_string(storeBytes_) + " of its " + std::to_string(expectedBytes_) + " bytes";
  switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "locked: another program is using it";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return "damaged: " + message;
    case SQLITE_READONLY:
      if (rc == SQLITE_READONLY_ROLLBACK) return "hot journal: a write the browser never finished";
      break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "permission denied: " + message;
    default:
      break;
  }
  return message;
}

std::string SQLiteUtil::lastFailure() { return lastFailureText(); }

std::string& SQLiteUtil::lastFailureText() {
  thread_local std::string text;
  return text;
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
  folder_.reset();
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
  auto ended = [&](int code) {
    const QueryStatus status = statusOf(code);
    if (status == QueryStatus::StoreUnreadable) lastFailureText() = describe(sqlite3_extended_errcode(db), db);
    return status;
  };
  if (rc != SQLITE_OK) return ended(rc);
  if (!stmt) return QueryStatus::Done;  // only blanks or comments
  if (rc = bindAll(stmt.get(), bindings); rc != SQLITE_OK) return ended(rc);
  const RowView::Columns columns(stmt.get());
  const RowView view(stmt.get(), columns);
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) onRow(view);
  return ended(rc);
}

}  // namespace privacy
