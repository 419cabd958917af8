#pragma once
// What the three trace cleaners share: the checked entries of one browser's
// category taken off the tree, the run of a cleaner over them, and the row
// deletes of a store.
//
// A clean has three steps. A main-queue step copies what is checked (kind,
// key, URL, size and the node's identity) out of the catalogue; the browser's
// worker then removes it from the stores and files on the calling thread,
// setting every entry's outcome; a last main-queue step drops what went away
// (by node identity), renumbers, and brings node sizes and checked states in
// step. The worker never touches a tree node.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/folder_info.h"
#include "platform/fs/url.h"
#include "privacy/privacy_service.h"
#include "privacy/profile_files.h"
#include "privacy/sqlite_util.h"

namespace privacy::cleaning {

using BowserList = PrivacyService::BowserList;
using CleanResult = PrivacyService::CleanResult;

enum class Outcome {
  Pending,
  Removed,  // went away now: credited and dropped from the tree
  Gone,     // was no longer there: dropped without credit
  Failed,   // still there: kept with its check mark, counted as failed
};

// One checked entry, as the worker sees it.
struct EntryJob {
  model::FolderInfoPtr node;  // identity only: never read off the main queue
  std::string key;            // the entry's dbNumber
  platform::Url url;
  int64_t size = 0;
  Outcome outcome = Outcome::Pending;
};

// One kind node with checked entries, or checked whole.
struct KindJob {
  model::FolderInfoPtr node;         // identity only
  std::optional<BowserList> kind{};  // none: a node no kind is named after
  bool whole = false;                // the node itself is checked
  std::vector<EntryJob> entries{};   // every entry when whole, else the checked ones
};

using Worker = std::function<void(std::vector<KindJob>& kinds)>;

// Runs one cleaner over the category `ci` of the Privacy module. From the
// main thread everything runs there; from another thread the two tree steps
// wait for the main queue.
CleanResult cleanCategory(size_t ci, const Worker& worker);

// Sets every still pending entry of the kind to `outcome`.
void settle(KindJob& job, Outcome outcome);

// The values bound for a key, or nothing when the key is not one of its table.
using KeyBinder = std::function<std::optional<std::vector<SQLiteUtil::Value>>(const std::string& key)>;
// A whole decimal integer (an optional "-" and digits, nothing else).
std::optional<int64_t> integerKey(const std::string& key);
// Keys that are one row id.
KeyBinder rowIdKey();
// Composite keys of exactly `parts` texts.
KeyBinder textPartsKey(size_t parts);

// A statement run beside a table's deletes, only when every table it names
// is in the store (browsers add tables over the years; an older store lacks
// some, and has nothing to tidy in them).
struct StoreStep {
  std::string sql;
  std::vector<std::string> tables{};
};

// The deletes of one table of a store.
struct TableDelete {
  std::string entrySQL;  // deletes one entry's rows; "?" takes the bound values
  KeyBinder bind;
  std::vector<std::string> keys{};
  // Empties the table of its kind when not empty: run after the entries'
  // deletes, or in their place when the table has a presence query.
  std::string wholeSQL{};
  std::vector<StoreStep> before{};  // run before the deletes
  std::vector<StoreStep> after{};   // run after them: what the browser does besides
  // Selects the rows one key names ("?" takes the bound values). With it, a
  // key's outcome is what became of those rows by the end of the transaction,
  // whatever removed them; without it, what its own delete changed.
  std::string presenceSQL{};
  // Run last in the transaction, after every table's steps; false undoes it.
  std::function<bool(SQLiteUtil& db)> beforeCommit{};
  std::vector<Outcome> outcomes{};  // one per key, filled by deleteRows
};

// Runs the deletes of every table in one transaction on the store at `path`,
// opened read-write and never created; a store a browser holds is waited for
// a short while. Removed rows are overwritten (secure delete), and the foreign
// keys the store declares are enforced, so their cascades run as in the
// browser. Per key, with a presence query: Removed when its rows were there
// before and are gone at the end (its own delete or a consequence of another
// removed them), Gone when none were there, Failed when they are still there;
// without one: Removed when its delete changed a row, Gone when none. A key
// that is not one fails and the others go on. Every key fails, and
// the store is left as it was, when it does not open, stays busy, or a
// statement or the commit fails. With a `profile`, the store is the one named
// `path` directly in that open folder, reached through it.
void deleteRows(const std::string& path, std::vector<TableDelete>& tables, const ProfileFolder* profile = nullptr);

// A kind whose entries are rows of one table.
struct RowKind {
  BowserList kind = BowserList::Visit;
  std::string store{};   // the store's path; empty: the store has no place here
  std::string table{};   // the table the kind's rows are in
  std::string filter{};  // narrows the table to the kind's rows; empty: all of them
  std::string match{};   // one entry's rows, its key bound to the `?`s
  KeyBinder bind{};
  std::vector<StoreStep> before{};  // see TableDelete
  std::vector<StoreStep> after{};
  std::function<bool(SQLiteUtil& db)> beforeCommit{};
  // Whether each entry is looked for before and after (see TableDelete's
  // presenceSQL); without, an entry counts by the rows its delete changed.
  bool probed = true;
};

// Deletes the entries of the row kinds among `kinds`, one transaction per
// store (in the open `profile`, when given: see deleteRows).
void deleteRowKinds(std::vector<KindJob>& kinds, const std::vector<RowKind>& rowKinds,
                    const ProfileFolder* profile = nullptr);

// The profile folder a browser's clean works in: the one its scan read,
// opened and checked to be that folder still (see openScannedProfile). When
// it is not, every entry fails, with one log line saying why, and nothing is
// touched: not even the downloaded files the scanned history named.
ProfileFolder openCleanProfile(const PrivacyService::ScannedProfile& scanned, std::vector<KindJob>& kinds);

// The jobs of one kind.
std::vector<KindJob*> jobsOf(std::vector<KindJob>& kinds, BowserList kind);

// What the browser does besides when its user removes visits: the steps
// around the visit deletes that drop the addresses left without a visit (and
// the rows that hang off them) and bring the others' visit counts and last
// visits in step.
std::vector<StoreStep> chromeVisitsBefore();
std::vector<StoreStep> chromeVisitsAfter();
std::vector<StoreStep> firefoxVisitsBefore();
std::vector<StoreStep> firefoxVisitsAfter();

// The browsers' workers: each sets the outcome of every entry it can remove.
void cleanChromeTraces(std::vector<KindJob>& kinds);
void cleanFirefoxTraces(std::vector<KindJob>& kinds);
void cleanSafariTraces(std::vector<KindJob>& kinds);

}  // namespace privacy::cleaning
