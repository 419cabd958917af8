#pragma once
// SQLiteUtil is the one connection through which the Privacy module touches
// the browsers' SQLite stores: the trace readers run one query per open, the
// trace cleaners run statements between an open and a close. The shared
// object is made on first use and lives until the process ends.
//
// A use is a session: openDB, any number of statements, closeDB, all on one
// thread. The session holds a lock from the open to the close, so a scan and
// a clean on two threads take turns instead of overwriting each other's
// connection: openDB waits while another thread's session is open, so a
// caller that never closes blocks every other user. A failed openDB ends its
// session at once. Statements and closeDB outside a session of the calling
// thread do nothing and report failure.
//
// Stores are never created: a missing file fails to open. The folders above
// a store are followed as its browser follows them (see profile_files.h), or
// the store is named in a folder the caller holds open; either way the folder
// is opened once and SQLite reaches the store, its log, index and journal in
// that open folder only, whatever its path leads to meanwhile. A store, and
// any log, index or journal beside it, must be a regular file: a link, a
// pipe, a folder or a socket there fails the open before SQLite sees it. A read-only open leaves a store and its folder exactly as they
// were, byte for byte, WAL-mode stores included: a WAL store is read as an
// immutable file when its log holds no frame, else through a private copy of
// the store and its log that the session's close removes; it is never opened
// in place, which would write its "-shm". A store with a hot journal (its
// writer stopped mid-write) is read through a private copy with its journal,
// which SQLite rolls back: what the browser will show when it starts again.
//
// Nothing here logs: why an open or a read failed is kept for the caller's
// one log line (lastFailure).
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/unique_fd.h"
#include "privacy/profile_files.h"
#include "privacy/sqlite_handle.h"
#include "privacy/store_copy.h"

namespace privacy {

class SQLiteUtil {
 public:
  // Column name to the column's text ("" for NULL). When two columns share a
  // name, the later one holds the bare name and both are also kept under
  // "<table>.<column>", so a join keeps both tables' "id".
  using Row = std::unordered_map<std::string, std::string>;
  // One entry: true -> "" when the statement succeeded, false -> "Error".
  using ExecResult = std::map<bool, std::string>;
  // A value bound to a "?" parameter, never part of the statement's text.
  using Value = std::variant<int64_t, std::string>;

  enum class OpenMode { ReadWrite, ReadOnly };

  enum class QueryStatus {
    Done,             // every row was read
    StatementFailed,  // the statement does not fit the store (no such table or column)
    StoreUnreadable,  // locked, damaged, not a database, an I/O error, or no open store
  };
  struct QueryResult {
    std::vector<Row> rows;  // the rows read before the end or the error
    QueryStatus status = QueryStatus::Done;
  };

  // One row of a running statement, read in place: valid only during the
  // call that hands it out.
  class RowView {
   public:
    // The text of the named column as a Row would hold it (a shared name also
    // as "<table>.<name>"); nothing when the statement has no such column.
    std::optional<std::string> text(const std::string& name) const;

   private:
    friend class SQLiteUtil;
    struct Columns;
    RowView(sqlite3_stmt* stmt, const Columns& columns) : stmt_(stmt), columns_(columns) {}
    sqlite3_stmt* stmt_;
    const Columns& columns_;
  };
  using RowHandler = std::function<void(const RowView& row)>;

  static SQLiteUtil& shareInstance();
  static SQLiteUtil& instance() { return shareInstance(); }

  SQLiteUtil(const SQLiteUtil&) = delete;
  SQLiteUtil& operator=(const SQLiteUtil&) = delete;

  // Starts a session (waiting for another thread's to end) and opens the
  // store at the absolute path `dbPath`. A handle this thread still held is
  // closed first. False, with the session ended, when the path is not
  // absolute or the store cannot be opened.
  bool openDB(const std::string& dbPath, OpenMode mode = OpenMode::ReadWrite);
  // The same for the store `name` (one component) in the open `folder`.
  bool openDB(const ProfileFolder& folder, const std::string& name, OpenMode mode);

  // Why the calling thread's last openDB failed, or why its last read of a
  // store failed as unreadable (QueryStatus::StoreUnreadable): "a pipe",
  // "locked: ...", "damaged: ...", "truncated: ...", "permission denied"...
  // Empty when nothing is at the path.
  static std::string lastFailure();

  // Closes the store and ends the session; the path is not used. True when
  // the library reports a clean close. queryOrExec picks the deferred close
  // (true) or the plain one; with every statement finalized they act alike.
  bool closeDB(const std::string& dbPath, bool queryOrExec = true);

  // Runs the whole text, statement after statement, until one fails.
  ExecResult execSQL(const std::string& SQL);
  // Runs the first statement of the text once with the values bound in order.
  ExecResult execSQL(const std::string& SQL, const std::vector<Value>& bindings);

  // How long a statement waits for another connection's lock on the
  // session's store before it fails with "busy"; without it, it fails at once.
  void setBusyTimeout(std::chrono::milliseconds wait);

  // A statement prepared once on the session's connection and run again with
  // new values, so a batch compiles its SQL once. It belongs to the session
  // that prepared it and must be gone before that session's closeDB.
  class Statement {
   public:
    Statement() = default;
    explicit operator bool() const { return stmt_ != nullptr; }
    // Runs it to its end with the values bound in order: the number of rows
    // it changed, or nothing when it failed.
    std::optional<int64_t> run(const std::vector<Value>& bindings);

   private:
    friend class SQLiteUtil;
    Statement(sqlite3* db, SqliteStatement stmt) : db_(db), stmt_(std::move(stmt)) {}
    sqlite3* db_ = nullptr;
    SqliteStatement stmt_;
  };
  // The first statement of the text, prepared; empty when it does not
  // prepare or the calling thread has no open session.
  Statement prepare(const std::string& sql);

  // The rows of the first statement of the text; empty for no rows, an empty
  // text or any failure. query() says which it was.
  std::vector<Row> queryDBData(const std::string& querySQL);
  QueryResult query(const std::string& querySQL, const std::vector<Value>& bindings = {});
  // As query(), handing each row to `onRow` as it is read instead of keeping
  // it: a large table is read in the memory of one row.
  QueryStatus forEachRow(const std::string& querySQL, const std::vector<Value>& bindings, const RowHandler& onRow);

 private:
  SQLiteUtil() = default;

  void beginSession();
  void endSession();
  // Begins a session for an open, dropping what this thread still held.
  void beginOpen();
  // Ends an open that failed, keeping why.
  bool refuseOpen(std::string why);
  // Opens the store `name` in `folder`, which the session keeps open.
  bool openInFolder(platform::UniqueFd folder, const std::string& name, OpenMode mode);
  bool ownsSession();
  // The open connection of the calling thread's session, or null.
  sqlite3* sessionConnection();
  // The words for a failure of the session's store with this result code.
  std::string describe(int rc, sqlite3* db) const;
  static std::string& lastFailureText();

  std::mutex mutex_;
  std::condition_variable sessionEnded_;
  std::optional<std::thread::id> owner_;    // guarded by mutex_
  SqliteHandle db_;                         // touched only by the session's owner
  platform::UniqueFd folder_;               // the store's folder, while db_ is open; owner only
  std::unique_ptr<PrivateStoreCopy> copy_;  // the store db_ reads, when a copy; owner only
  // The session's store: its size, and the size its header gives (0: not known).
  int64_t storeBytes_ = 0;     // owner only
  int64_t expectedBytes_ = 0;  // owner only
};

}  // namespace privacy
