#include "privacy/download_records.h"

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "platform/core/log_util.h"
#include "privacy/profile_files.h"
#include "privacy/profile_leveldb_env.h"

namespace privacy {
namespace {

constexpr std::string_view kDownloadKind = "_download,";

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The guid of a key "<digits>_download,<guid>", or nothing for another form.
std::optional<std::string> downloadGuid(std::string_view key) {
  size_t digits = 0;
  while (digits < key.size() && std::isdigit(static_cast<unsigned char>(key[digits]))) ++digits;
  if (digits == 0 || key.substr(digits, kDownloadKind.size()) != kDownloadKind) return std::nullopt;
  return lowered(key.substr(digits + kDownloadKind.size()));
}

}  // namespace

DownloadRecords::DownloadRecords() = default;
DownloadRecords::~DownloadRecords() = default;

DownloadRecords::OpenStatus DownloadRecords::open(const ProfileFolder& profile, const std::string& name) {
  if (profile.state != ProfileFileState::Regular) return OpenStatus::Failed;
  auto env = std::make_unique<ProfileLevelDbEnv>(profile.fd.get(), name, profile.path + "/" + name);
  if (env->folder() == ProfileLevelDbEnv::FolderState::Absent) return OpenStatus::Absent;
  if (env->folder() == ProfileLevelDbEnv::FolderState::Refused) return OpenStatus::Failed;
  // Looked at before LevelDB touches anything: it would take the lock, and
  // meet a hostile file only once it had begun to write.
  if (auto why = env->refusal()) {
    logRefused(env->path(), "download database: " + *why);
    return OpenStatus::Failed;
  }

  leveldb::Options options;
  options.env = env.get();
  options.info_log = env->infoLog();
  options.create_if_missing = false;
  options.paranoid_checks = true;  // a damaged log fails the open instead of losing records
  leveldb::DB* db = nullptr;
  const leveldb::Status status = leveldb::DB::Open(options, env->path(), &db);
  if (!status.ok()) {
    env->removeLockItMade();
    platform::LogUtil::log("download database not opened: " + status.ToString(), __FILE__, __func__, __LINE__);
    return OpenStatus::Failed;
  }
  env_ = std::move(env);
  db_.reset(db);
  return OpenStatus::Opened;
}

bool DownloadRecords::removeDownloads(const std::vector<std::string>& guids) {
  if (!db_ || guids.empty()) return true;
  std::unordered_set<std::string> wanted;
  for (const auto& guid : guids)
    if (!guid.empty()) wanted.insert(lowered(guid));

  leveldb::WriteBatch batch;
  std::unique_ptr<leveldb::Iterator> it(db_->NewIterator(leveldb::ReadOptions()));
  for (it->SeekToFirst(); it->Valid(); it->Next()) {
    const std::string_view key(it->key().data(), it->key().size());
    if (auto guid = downloadGuid(key); guid && wanted.contains(*guid)) {
      batch.Delete(it->key());
      continue;
    }
    // Another key naming a download to remove: a layout this code does not know.
    const std::string text = lowered(key);
    for (const auto& guid : wanted) {
      if (text.find(guid) == std::string::npos) continue;
      platform::LogUtil::log("download record of unknown form: " + std::string(key), __FILE__, __func__, __LINE__);
      return false;
    }
  }
  if (!it->status().ok()) {
    platform::LogUtil::log("download database not read: " + it->status().ToString(), __FILE__, __func__, __LINE__);
    return false;
  }
  it.reset();
  leveldb::WriteOptions options;
  options.sync = true;
  const leveldb::Status written = db_->Write(options, &batch);
  if (!written.ok())
    platform::LogUtil::log("download records not removed: " + written.ToString(), __FILE__, __func__, __LINE__);
  return written.ok();
}

}  // namespace privacy
