// Safari's checked traces: visit rows of History.db, elements of
// Downloads.plist, downloaded files, cookies of the shared cookie store, and
// local-storage rows with their files.
#include <cstdio>

#include "platform/fs/fs.h"
#include "platform/resources/plist.h"
#include "platform/services/cookie_store.h"
#include "privacy/trace_cleaning.h"
#include "privacy/trace_key.h"
#include "privacy/trace_removal.h"

namespace privacy::cleaning {
namespace {

namespace plist = platform::plist;

constexpr const char* kCookieGroup = "Cookies";

// One line per checked visit: whether its delete ran.
void reportVisitDeletes(std::vector<KindJob>& kinds) {
  for (KindJob* job : jobsOf(kinds, BowserList::Visit))
    if (!job->whole)
      for (const auto& entry : job->entries)
        std::printf("%s\n", entry.outcome == Outcome::Failed ? "[false: \"Error\"]" : "[true: \"\"]");
}

const std::string* identifierOf(const plist::Value& download) {
  const plist::Dictionary* dict = download.dictionary();
  return dict ? dict->string("DownloadEntryIdentifier") : nullptr;
}

// One rewrite of Downloads.plist for every checked download. A download is
// found by its identifier, exactly; a checked whole list is emptied.
void removeCheckedDownloads(std::vector<KindJob>& kinds) {
  std::vector<KindJob*> jobs = jobsOf(kinds, BowserList::Download);
  if (jobs.empty()) return;
  auto settleAll = [&](Outcome outcome) {
    for (KindJob* job : jobs) settle(*job, outcome);
  };
  const std::string path = PrivacyService::safariDownloadPath();
  if (path.empty()) return settleAll(Outcome::Failed);
  if (!platform::fs::fileExists(path)) return settleAll(Outcome::Gone);
  auto root = plist::readFile(path);
  plist::Dictionary* dict = root ? root->dictionary() : nullptr;
  if (!dict) return settleAll(Outcome::Failed);
  plist::Value* listed = dict->find("DownloadHistory");
  plist::Array* history = listed ? listed->array() : nullptr;
  if (!history) return settleAll(Outcome::Gone);

  const size_t before = history->size();
  for (KindJob* job : jobs) {
    if (job->whole) {
      // Each entry stands for one element with its identifier (none: "").
      std::vector<bool> taken(history->size(), false);
      for (auto& entry : job->entries) {
        entry.outcome = Outcome::Gone;
        for (size_t i = 0; i < history->size(); ++i) {
          const std::string* identifier = identifierOf((*history)[i]);
          if (taken[i] || !(*history)[i].dictionary() || (identifier ? *identifier : std::string()) != entry.key)
            continue;
          taken[i] = true;
          entry.outcome = Outcome::Removed;
          break;
        }
      }
      history->clear();
      continue;
    }
    for (auto& entry : job->entries) {
      if (entry.key.empty()) {
        entry.outcome = Outcome::Failed;  // an entry without identifier cannot be told apart
        continue;
      }
      const auto removed = std::erase_if(*history, [&](const plist::Value& download) {
        const std::string* identifier = identifierOf(download);
        return identifier && *identifier == entry.key;
      });
      entry.outcome = removed > 0 ? Outcome::Removed : Outcome::Gone;
    }
  }
  if (history->size() == before) return;
  if (!plist::writeFile(path, *root, plist::Format::Xml)) {
    for (KindJob* job : jobs)
      for (auto& entry : job->entries)
        if (entry.outcome == Outcome::Removed) entry.outcome = Outcome::Failed;
  }
}

// One write of the shared cookie store for every checked cookie, found by
// its domain, name and path; a checked whole kind empties the store.
void removeCheckedCookies(std::vector<KindJob>& kinds) {
  std::vector<KindJob*> jobs = jobsOf(kinds, BowserList::Cookie);
  if (jobs.empty()) return;
  bool all = false;
  std::vector<platform::HTTPCookie> checked;
  for (KindJob* job : jobs) {
    all = all || job->whole;
    for (auto& entry : job->entries) {
      const auto parts = keyParts(entry.key);
      if (parts.size() != 3) {
        entry.outcome = Outcome::Failed;
        continue;
      }
      checked.push_back({.name = parts[1], .domain = parts[0], .path = parts[2]});
    }
  }
  auto isChecked = [&](const platform::HTTPCookie& cookie) {
    for (const auto& c : checked)
      if (c.sameCookie(cookie)) return true;
    return false;
  };
  const auto removed =
      platform::CookieStore::sharedCookieStorage(kCookieGroup).deleteCookies([&](const platform::HTTPCookie& cookie) {
        return all || isChecked(cookie);
      });
  for (KindJob* job : jobs) {
    for (auto& entry : job->entries) {
      if (entry.outcome != Outcome::Pending) continue;
      if (!removed) {
        entry.outcome = Outcome::Failed;
        continue;
      }
      const auto parts = keyParts(entry.key);
      const platform::HTTPCookie key{.name = parts[1], .domain = parts[0], .path = parts[2]};
      entry.outcome = Outcome::Gone;
      for (const auto& cookie : *removed)
        if (cookie.sameCookie(key)) entry.outcome = Outcome::Removed;
    }
  }
}

KeyBinder pathKey() {
  return [](const std::string& path) -> std::optional<std::vector<SQLiteUtil::Value>> {
    if (path.empty()) return std::nullopt;
    return std::vector<SQLiteUtil::Value>{path};
  };
}

// The tracker's rows first, in one transaction, then the files: a store that
// cannot be changed leaves the files alone. An entry whose file lies outside
// the local-storage folder keeps its row and its file.
void removeCheckedLocalStorage(std::vector<KindJob>& kinds) {
  const std::string tracker = PrivacyService::safariLocalStorePath();
  const std::string folder = tracker.empty() ? std::string() : tracker.substr(0, tracker.rfind('/'));
  for (KindJob* job : jobsOf(kinds, BowserList::LocalStore)) {
    std::vector<TableDelete> tables{{.entrySQL = "delete from origins where path = ?;", .bind = pathKey()}};
    bool allInside = true;
    for (const auto& entry : job->entries) {
      const std::string path = entry.url.path();
      const bool inside = liesInside(path, folder);
      allInside = allInside && inside;
      tables[0].keys.push_back(inside ? path : std::string());  // no key: never run
    }
    if (job->whole && allInside) tables[0].wholeSQL = "delete from origins;";
    deleteRows(tracker, tables);
    for (size_t i = 0; i < job->entries.size(); ++i) {
      auto& entry = job->entries[i];
      const Outcome row = tables[0].outcomes[i];
      if (row == Outcome::Failed) {
        entry.outcome = Outcome::Failed;
        continue;
      }
      const Outcome file = removeStorageEntry(entry.url.path(), folder, {"-shm", "-wal"});
      entry.outcome = file == Outcome::Gone && row == Outcome::Removed ? Outcome::Removed : file;
    }
  }
}

}  // namespace

void cleanSafariTraces(std::vector<KindJob>& kinds) {
  deleteRowKinds(kinds, {{.kind = BowserList::Visit,
                          .store = PrivacyService::safariHistoryPath(),
                          .table = "history_visits",
                          .match = "id = ?",
                          .bind = rowIdKey(),
                          .probed = false}});
  reportVisitDeletes(kinds);
  removeCheckedDownloads(kinds);

  for (KindJob* job : jobsOf(kinds, BowserList::DownloadFile))
    for (auto& entry : job->entries) entry.outcome = removeDownloadedFile(entry.url.path());

  removeCheckedCookies(kinds);
  removeCheckedLocalStorage(kinds);
}

}  // namespace privacy::cleaning
