#pragma once
// Owning wrappers for the SQLite library's connection and statement handles,
// so no early return leaks one. A connection is closed with the deferred
// close, which also releases it once its last statement is finalized.
#include <sqlite3.h>

#include <memory>

namespace privacy {

struct SqliteConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct SqliteStatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

using SqliteHandle = std::unique_ptr<sqlite3, SqliteConnectionCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;

}  // namespace privacy
