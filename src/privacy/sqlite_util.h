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
// Stores are never created: a missing file fails to open. A read-only open
// leaves a store and its folder exactly as they were, WAL-mode stores
// included.
#include <cstdint>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "privacy/sqlite_handle.h"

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

  static SQLiteUtil& shareInstance();
  static SQLiteUtil& instance() { return shareInstance(); }

  SQLiteUtil(const SQLiteUtil&) = delete;
  SQLiteUtil& operator=(const SQLiteUtil&) = delete;

  // Starts a session (waiting for another thread's to end) and opens the
  // store at the absolute path `dbPath`. A handle this thread still held is
  // closed first. False, with the session ended, when the path is not
  // absolute or the store cannot be opened.
  bool openDB(const std::string& dbPath, OpenMode mode = OpenMode::ReadWrite);

  // Closes the store and ends the session; the path is not used. True when
  // the library reports a clean close. queryOrExec picks the deferred close
  // (true) or the plain one; with every statement finalized they act alike.
  bool closeDB(const std::string& dbPath, bool queryOrExec = true);

  // Runs the whole text, statement after statement, until one fails.
  ExecResult execSQL(const std::string& SQL);
  // Runs the first statement of the text once with the values bound in order.
  ExecResult execSQL(const std::string& SQL, const std::vector<Value>& bindings);

  // The rows of the first statement of the text; empty for no rows, an empty
  // text or any failure. query() says which it was.
  std::vector<Row> queryDBData(const std::string& querySQL);
  QueryResult query(const std::string& querySQL, const std::vector<Value>& bindings = {});

 private:
  SQLiteUtil() = default;

  void beginSession();
  void endSession();
  bool ownsSession();
  // The open connection of the calling thread's session, or null.
  sqlite3* sessionConnection();

  std::mutex mutex_;
  std::condition_variable sessionEnded_;
  std::optional<std::thread::id> owner_;  // guarded by mutex_
  SqliteHandle db_;                       // touched only by the session's owner
};

}  // namespace privacy
