#include "privacy/kind_reads.h"

#include <utility>

#include "platform/fs/fs.h"
#include "privacy/reader_support.h"

namespace privacy::reader {
namespace {

struct StatementRows {
  std::string store, query;
  bool read = false;
  std::vector<SQLiteUtil::Row> rows;
};

struct FileRead {
  std::string path, label;
  FileKinds kinds;
};

std::string pathOf(const KindRead& row) { return row.store ? row.store() : std::string(); }

// Every statement of the table, each (store, statement) once, in table order.
std::vector<StatementRows> runStatements(const std::vector<KindRead>& table, const PrivacyService::Progress& progress) {
  std::vector<StatementRows> done;
  for (const KindRead& row : table) {
    if (row.query.empty()) continue;
    const std::string store = pathOf(row);
    bool seen = false;
    for (const auto& statement : done) seen = seen || (statement.store == store && statement.query == row.query);
    if (seen) continue;
    StatementRows statement{.store = store, .query = row.query, .read = false, .rows = {}};
    statement.read = PrivacyFolderInfo::getDBInfo(store, row.query, statement.rows, progress);
    done.push_back(std::move(statement));
  }
  return done;
}

const StatementRows& rowsOf(const std::vector<StatementRows>& done, const KindRead& row) {
  const std::string store = pathOf(row);
  for (const auto& statement : done)
    if (statement.store == store && statement.query == row.query) return statement;
  static const StatementRows none;  // not reached: every statement ran
  return none;
}

// The file's kinds, read at its first row; nothing when nothing is at the path.
const FileKinds& fileKindsOf(std::vector<FileRead>& done, const KindRead& row,
                             const PrivacyService::Progress& progress) {
  const std::string path = pathOf(row);
  for (const auto& file : done)
    if (file.path == path && file.label == row.label) return file.kinds;
  FileRead file{.path = path, .label = row.label, .kinds = std::nullopt};
  if (!row.label.empty() || (!path.empty() && platform::fs::fileExists(path))) {
    postProgress(progress, row.label.empty() ? path : row.label);
    file.kinds = row.file(path);
  }
  done.push_back(std::move(file));
  return done.back().kinds;
}

}  // namespace

PrivacyService::PrivacyTree readKinds(const std::vector<KindRead>& table, const PrivacyService::Progress& progress) {
  const std::vector<StatementRows> statements = runStatements(table, progress);
  std::vector<FileRead> files;
  files.reserve(table.size());  // references into it stay valid
  PrivacyService::PrivacyTree tree;
  KindNodeBuilder nodes;
  for (const KindRead& row : table) {
    if (!row.query.empty()) {
      const StatementRows& statement = rowsOf(statements, row);
      if (statement.read)
        nodes.store(tree, row.kind, PrivacyFolderInfo::getCategoryInfoList(statement.rows, row.mapping));
    } else if (row.file) {
      const FileKinds& kinds = fileKindsOf(files, row, progress);
      if (!kinds) continue;
      auto entries = kinds->find(row.kind);
      if (entries != kinds->end()) nodes.store(tree, row.kind, entries->second);
    } else {
      nodes.store(tree, row.kind, {});
    }
  }
  return tree;
}

}  // namespace privacy::reader
