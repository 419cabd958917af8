#include "privacy/trace_cleaning.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <unordered_set>

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "privacy/profile_files.h"
#include "privacy/trace_key.h"

namespace privacy::cleaning {
namespace {

// How long a clean waits for a store another connection is writing: a
// browser's own short writes end within it, the lock of a running one does not.
constexpr std::chrono::milliseconds kBusyWait{1000};

void onMainAndWait(const platform::dispatch::Task& step) {
  if (platform::dispatch::isMainThread())
    step();
  else
    platform::dispatch::mainQueue()->sync(step);
}

model::Category* privacyCategory(size_t ci) {
  auto* categories = model::AppModuleService::categories(PrivacyService::moduleIndex);
  if (!categories || ci >= categories->size()) return nullptr;
  return &(*categories)[ci];
}

EntryJob jobFor(const model::FolderInfoPtr& entry) {
  return {.node = entry, .key = entry->dbNumber, .url = entry->url, .size = entry->size};
}

// Main queue: what the category has checked.
std::vector<KindJob> takeChecked(size_t ci) {
  std::vector<KindJob> jobs;
  model::Category* category = privacyCategory(ci);
  if (!category || category->state == model::kUnchecked) return jobs;
  for (const auto& node : category->files) {
    if (node->checked != model::kChecked && node->checked != model::kPartlyChecked) continue;
    KindJob job{
        .node = node, .kind = PrivacyService::bowserList(node->name), .whole = node->checked == model::kChecked};
    for (const auto& entry : node->children)
      if (job.whole || entry->checked == model::kChecked) job.entries.push_back(jobFor(entry));
    jobs.push_back(std::move(job));
  }
  return jobs;
}

CleanResult creditOf(const std::vector<KindJob>& jobs) {
  CleanResult result;
  for (const auto& job : jobs) {
    for (const auto& entry : job.entries) {
      if (entry.outcome == Outcome::Removed) {
        result.bytes += entry.size;
        ++result.count;
      } else if (entry.outcome == Outcome::Failed) {
        ++result.failed;
      }
    }
  }
  return result;
}

// Main queue: the tree after the clean, by node identity.
void applyToTree(size_t ci, const std::vector<KindJob>& jobs) {
  model::Category* category = privacyCategory(ci);
  if (!category) return;
  int64_t droppedFromCategory = 0;
  for (const auto& job : jobs) {
    model::FolderInfo& node = *job.node;
    std::unordered_set<const model::FolderInfo*> dropped;
    int64_t droppedBytes = 0;
    for (const auto& entry : job.entries) {
      if (entry.outcome == Outcome::Failed) {
        entry.node->checked = model::kChecked;  // still there, still to be removed
        continue;
      }
      dropped.insert(entry.node.get());
      droppedBytes += entry.size;
    }
    std::erase_if(node.children, [&](const model::FolderInfoPtr& child) { return dropped.contains(child.get()); });
    for (size_t i = 0; i < node.children.size(); ++i) node.children[i]->findex = static_cast<int64_t>(i);
    node.size = node.children.empty() ? 0 : std::max<int64_t>(0, node.size - droppedBytes);
    node.checked = model::AppModuleService::calculateParentState(node.children);
    droppedFromCategory += droppedBytes;
  }
  category->size = std::max<int64_t>(0, category->size - droppedFromCategory);
  if (!jobs.empty()) category->state = model::AppModuleService::calculateParentState(category->files);
}

bool succeeded(const SQLiteUtil::ExecResult& result) { return result.contains(true); }

bool hasTable(SQLiteUtil& db, const std::string& table) {
  const auto found = db.query("select 1 from sqlite_master where type = 'table' and name = ?;", {table});
  return found.status == SQLiteUtil::QueryStatus::Done && !found.rows.empty();
}

// False only when a step that should run fails.
bool runSteps(SQLiteUtil& db, const std::vector<StoreStep>& steps) {
  for (const StoreStep& step : steps) {
    bool present = true;
    for (const auto& table : step.tables) present = present && hasTable(db, table);
    if (present && !succeeded(db.execSQL(step.sql))) return false;
  }
  return true;
}

enum class Presence { NotAKey, Absent, Present };

// Whether each key names rows now, by the table's presence query (a table
// without one is not asked). False when a query fails.
bool probeKeys(SQLiteUtil& db, const TableDelete& table, std::vector<Presence>& presence) {
  presence.assign(table.keys.size(), Presence::NotAKey);
  if (table.presenceSQL.empty() || table.keys.empty()) return true;
  // The one-row probe table is updated when the key's rows exist: the
  // statement's change count answers.
  SQLiteUtil::Statement probe =
      db.prepare("update temp.sweepora_probe set hit = 1 where exists (" + table.presenceSQL + ");");
  if (!probe) return false;
  for (size_t i = 0; i < table.keys.size(); ++i) {
    auto values = table.bind(table.keys[i]);
    if (!values) continue;
    auto hits = probe.run(*values);
    if (!hits) return false;
    presence[i] = *hits > 0 ? Presence::Present : Presence::Absent;
  }
  return true;
}

}  // namespace

CleanResult cleanCategory(size_t ci, const Worker& worker) {
  std::vector<KindJob> jobs;
  onMainAndWait([&] { jobs = takeChecked(ci); });
  if (!jobs.empty()) worker(jobs);
  for (auto& job : jobs) settle(job, Outcome::Failed);  // a kind no worker knows
  onMainAndWait([&] { applyToTree(ci, jobs); });
  return creditOf(jobs);
}

void settle(KindJob& job, Outcome outcome) {
  for (auto& entry : job.entries)
    if (entry.outcome == Outcome::Pending) entry.outcome = outcome;
}

std::optional<int64_t> integerKey(const std::string& key) {
  int64_t value = 0;
  const char* end = key.data() + key.size();
  auto [stop, error] = std::from_chars(key.data(), end, value);
  if (key.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

KeyBinder rowIdKey() {
  return [](const std::string& key) -> std::optional<std::vector<SQLiteUtil::Value>> {
    auto id = integerKey(key);
    if (!id) return std::nullopt;
    return std::vector<SQLiteUtil::Value>{*id};
  };
}

KeyBinder textPartsKey(size_t parts) {
  return [parts](const std::string& key) -> std::optional<std::vector<SQLiteUtil::Value>> {
    auto texts = keyParts(key);
    if (texts.size() != parts) return std::nullopt;
    return std::vector<SQLiteUtil::Value>(std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
  };
}

ProfileFolder openCleanProfile(const PrivacyService::ScannedProfile& scanned, std::vector<KindJob>& kinds) {
  ProfileFolder profile = openScannedProfile(scanned.path, scanned.identity);
  if (profile.state == ProfileFileState::Regular) return profile;
  bool listed = false;
  for (auto& job : kinds) {
    listed = listed || !job.entries.empty();
    settle(job, Outcome::Failed);
  }
  if (listed) logRefused(scanned.path, "not cleaned: " + profile.why);
  return profile;
}

void deleteRows(const std::string& path, std::vector<TableDelete>& tables, const ProfileFolder* profile) {
  auto failAll = [&tables] {
    for (auto& table : tables) table.outcomes.assign(table.keys.size(), Outcome::Failed);
  };
  for (auto& table : tables) table.outcomes.assign(table.keys.size(), Outcome::Pending);
  if (path.empty()) return failAll();

  SQLiteUtil& db = SQLiteUtil::instance();
  std::optional<std::string> name;
  if (profile && !(name = nameIn(*profile, path))) {
    logRefused(path, "not in the profile folder the scan read");
    return failAll();
  }
  const bool opened = profile ? db.openDB(*profile, *name, SQLiteUtil::OpenMode::ReadWrite)
                              : db.openDB(path, SQLiteUtil::OpenMode::ReadWrite);
  if (!opened) {
    if (const std::string why = SQLiteUtil::lastFailure(); !why.empty()) logRefused(path, why);
    return failAll();
  }
  db.setBusyTimeout(kBusyWait);
  // Removed rows are overwritten, not left readable in free pages; cascades
  // the store declares run as they do in the browser. Temporary tables the
  // steps use stay in memory, never in a file. (foreign_keys must be set
  // outside a transaction.) A cache of 64 MiB keeps a large clean from
  // spilling, and syncing, its pages many times before the commit.
  bool ok = succeeded(db.execSQL(
      "pragma secure_delete = on; pragma foreign_keys = on; pragma temp_store = memory; pragma cache_size = -65536;"));
  // Taking the write lock first: a store the browser holds fails here,
  // before anything is changed.
  ok = ok && succeeded(db.execSQL("begin immediate;"));
  ok = ok && succeeded(db.execSQL("create temp table if not exists sweepora_probe (hit integer);"
                                  " delete from temp.sweepora_probe; insert into temp.sweepora_probe values (0);"));

  // What every key names before anything is removed: a row removed by a
  // consequence of another delete is credited to its own entry all the same.
  std::vector<std::vector<Presence>> before(tables.size());
  for (size_t t = 0; ok && t < tables.size(); ++t) ok = probeKeys(db, tables[t], before[t]);

  for (auto& table : tables) {
    if (!ok) break;
    ok = runSteps(db, table.before);
    // A kind checked whole goes by its whole statement; with a presence query
    // its keys need no delete of their own.
    const bool byEntry = table.wholeSQL.empty() || table.presenceSQL.empty();
    if (ok && byEntry && !table.keys.empty()) {
      SQLiteUtil::Statement statement = db.prepare(table.entrySQL);
      ok = static_cast<bool>(statement);
      for (size_t i = 0; ok && i < table.keys.size(); ++i) {
        auto values = table.bind(table.keys[i]);
        if (!values) {
          table.outcomes[i] = Outcome::Failed;  // never run: not a key of this table
          continue;
        }
        auto changed = statement.run(*values);
        ok = changed.has_value();
        if (ok && table.presenceSQL.empty()) table.outcomes[i] = *changed > 0 ? Outcome::Removed : Outcome::Gone;
      }
    }
    if (ok && !table.wholeSQL.empty()) ok = succeeded(db.execSQL(table.wholeSQL));
    if (ok) ok = runSteps(db, table.after);
  }
  for (auto& table : tables)
    if (ok && table.beforeCommit) ok = table.beforeCommit(db);

  // What is gone now, however it went. A whole statement leaves none of its
  // table's keys.
  for (size_t t = 0; ok && t < tables.size(); ++t) {
    std::vector<Presence> after(tables[t].keys.size(), Presence::Absent);
    if (tables[t].wholeSQL.empty()) ok = probeKeys(db, tables[t], after);
    for (size_t i = 0; ok && i < after.size(); ++i) {
      if (tables[t].outcomes[i] != Outcome::Pending) continue;
      if (before[t][i] == Presence::NotAKey)
        tables[t].outcomes[i] = Outcome::Failed;  // not a key of this table
      else if (before[t][i] == Presence::Absent)
        tables[t].outcomes[i] = Outcome::Gone;
      else
        tables[t].outcomes[i] = after[i] == Presence::Present ? Outcome::Failed : Outcome::Removed;
    }
  }
  if (ok) ok = succeeded(db.execSQL("commit;"));
  if (!ok) {
    db.execSQL("rollback;");
    failAll();
  }
  db.closeDB(path, /*queryOrExec=*/false);
}

namespace {

// "from <table> where ..." for a kind's rows, or for one entry's.
std::string rowsOf(const RowKind& kind, bool oneEntry) {
  std::string where = kind.filter;
  if (oneEntry) where += (where.empty() ? "" : " and ") + kind.match;
  return "from " + kind.table + (where.empty() ? "" : " where " + where);
}

}  // namespace

void deleteRowKinds(std::vector<KindJob>& kinds, const std::vector<RowKind>& rowKinds, const ProfileFolder* profile) {
  struct Planned {
    KindJob* job;
    size_t table;
  };
  // Stores in the order their first kind is listed.
  std::vector<std::string> stores;
  std::map<std::string, std::pair<std::vector<TableDelete>, std::vector<Planned>>> byStore;
  for (const RowKind& rowKind : rowKinds) {
    for (KindJob* job : jobsOf(kinds, rowKind.kind)) {
      auto [it, added] = byStore.try_emplace(rowKind.store);
      if (added) stores.push_back(rowKind.store);
      auto& [tables, planned] = it->second;
      TableDelete table{.entrySQL = "delete " + rowsOf(rowKind, true) + ";",
                        .bind = rowKind.bind,
                        .before = rowKind.before,
                        .after = rowKind.after,
                        .presenceSQL = rowKind.probed ? "select 1 " + rowsOf(rowKind, true) : "",
                        .beforeCommit = rowKind.beforeCommit};
      for (const auto& entry : job->entries) table.keys.push_back(entry.key);
      if (job->whole) table.wholeSQL = "delete " + rowsOf(rowKind, false) + ";";
      planned.push_back({job, tables.size()});
      tables.push_back(std::move(table));
    }
  }
  for (const auto& store : stores) {
    auto& [tables, planned] = byStore.at(store);
    deleteRows(store, tables, profile);
    for (const auto& [job, index] : planned)
      for (size_t i = 0; i < job->entries.size(); ++i) job->entries[i].outcome = tables[index].outcomes[i];
  }
}

std::vector<KindJob*> jobsOf(std::vector<KindJob>& kinds, BowserList kind) {
  std::vector<KindJob*> out;
  for (auto& job : kinds)
    if (job.kind == kind) out.push_back(&job);
  return out;
}

}  // namespace privacy::cleaning
