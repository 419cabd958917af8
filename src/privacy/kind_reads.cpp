#include "privacy/kind_reads.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include "platform/fs/fs.h"
#include "privacy/profile_files.h"
#include "privacy/reader_support.h"

namespace privacy::reader {
namespace {

// One statement on one store, and the table rows whose kinds it feeds.
struct StatementRead {
  std::string store, query;
  std::vector<size_t> rows;
};

struct FileRead {
  std::string path, label;
  FileKinds kinds;
};

std::string pathOf(const KindRead& row) { return row.store ? row.store() : std::string(); }

// Each row is turned into entries as it is read, for every kind the
// statement feeds: no statement's rows are kept.
bool readStatement(const StatementRead& statement, const std::vector<KindRead>& table,
                   std::vector<std::optional<Entries>>& entries, const PrivacyService::Progress& progress) {
  std::vector<PrivacyFolderInfo::EntryCollector> collectors;
  collectors.reserve(statement.rows.size());
  for (size_t i : statement.rows) collectors.emplace_back(table[i].mapping);
  const bool read = PrivacyFolderInfo::readDBRows(
      statement.store, statement.query,
      [&collectors](const SQLiteUtil::RowView& view) {
        const PrivacyFolderInfo::RowText row = [&view](const std::string& column) { return view.text(column); };
        for (auto& collector : collectors) collector.add(row);
      },
      progress);
  if (!read) return false;
  for (size_t k = 0; k < statement.rows.size(); ++k) entries[statement.rows[k]] = collectors[k].take();
  return true;
}

// Every statement of the table, each (store, statement) once, in table order.
// A store that fails one statement is not asked again in this read: its kinds
// all go without a node, and what is wrong with it is logged once.
std::vector<std::optional<Entries>> runStatements(const std::vector<KindRead>& table,
                                                  const PrivacyService::Progress& progress) {
  std::vector<StatementRead> statements;
  for (size_t i = 0; i < table.size(); ++i) {
    const KindRead& row = table[i];
    if (row.query.empty()) continue;
    const std::string store = pathOf(row);
    auto same = [&](const StatementRead& s) { return s.store == store && s.query == row.query; };
    auto found = std::find_if(statements.begin(), statements.end(), same);
    if (found == statements.end()) found = statements.insert(statements.end(), {store, row.query, {}});
    found->rows.push_back(i);
  }
  std::vector<std::optional<Entries>> entries(table.size());
  std::set<std::string> failed;
  for (const StatementRead& statement : statements) {
    if (failed.contains(statement.store)) continue;
    bool read = false;
    try {
      read = readStatement(statement, table, entries, progress);
    } catch (const std::exception& error) {
      logRefused(statement.store, error.what());
    }
    if (!read) failed.insert(statement.store);
  }
  return entries;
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
    try {
      file.kinds = row.file(path);
    } catch (const std::exception& error) {
      logRefused(row.label.empty() ? path : row.label, error.what());
      file.kinds = std::nullopt;
    }
  }
  done.push_back(std::move(file));
  return done.back().kinds;
}

}  // namespace

PrivacyService::PrivacyTree readKinds(const std::vector<KindRead>& table, const PrivacyService::Progress& progress) {
  std::vector<std::optional<Entries>> statements = runStatements(table, progress);
  std::vector<FileRead> files;
  files.reserve(table.size());  // references into it stay valid
  PrivacyService::PrivacyTree tree;
  KindNodeBuilder nodes;
  for (size_t i = 0; i < table.size(); ++i) {
    const KindRead& row = table[i];
    if (!row.query.empty()) {
      if (statements[i]) nodes.store(tree, row.kind, std::move(*statements[i]));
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
