#include "cleaning/shred_service.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cleaning/shred_chunks.h"
#include "model/app_module_service.h"
#include "model/folder_info.h"
#include "model/language_bundle.h"
#include "platform/core/dispatch.h"
#include "platform/fs/fs.h"
#include "platform/fs/no_follow_fs.h"
#include "settings/setting_info.h"

namespace cleaning {
namespace {

namespace dispatch = platform::dispatch;

std::string trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The path with every component's links resolved; the last component itself
// has been checked not to be a link.
std::optional<std::string> canonicalPath(const std::string& path) {
  if (path == "/") return path;
  const auto slash = path.rfind('/');
  std::error_code error;
  auto parent = std::filesystem::canonical(slash == 0 ? "/" : path.substr(0, slash), error);
  if (error) return std::nullopt;
  std::string result = parent.string();
  if (result.back() != '/') result.push_back('/');
  return result + path.substr(slash + 1);
}

// Whole components: "/a/Doc" holds "/a/Doc/x" but not "/a/Documents".
bool holds(const std::string& outer, const std::string& inner) {
  if (outer == inner) return true;
  if (outer == "/") return true;
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

bool overlaps(const std::string& a, const std::string& b) { return holds(a, b) || holds(b, a); }

std::string duplicateMessage() { return settings::SettingInfo::localizedValueOf("shred_sameFile_text"); }

std::string pathMessage(const std::string& path, std::string_view text) {
  return path + " " + model::LanguageBundle::localized(text);
}

std::string overlapMessage() {
  return model::AppModuleService::fileName() + " " +
         model::LanguageBundle::localized(
             "can't shred the folder as its superordinate/subordinate folder has been already seleted");
}

// Whether anything below `folder` is a regular file (or cannot be read, and
// so might be one). Links are not followed.
bool holdsAFile(const std::string& folder) {
  bool unreadable = false;
  platform::fs::Enumerator walk(folder, {}, [&unreadable](const platform::Url&, std::error_code) {
    unreadable = true;
    return false;
  });
  if (!walk.isOpen()) return true;
  while (walk.next()) {
    const platform::fs::Entry* entry = walk.entry();
    if (!entry || entry->isRegularFile) return true;
  }
  return unreadable;
}

}  // namespace

ShredService::FolderFiles ShredService::filesOfFolder(const std::string& folder) {
  // Nothing when some part of the folder cannot be read: its files would
  // otherwise be removed with the folder without being shredded.
  bool unreadable = false;
  platform::fs::Enumerator walk(folder, {}, [&unreadable](const platform::Url&, std::error_code) {
    unreadable = true;
    return false;
  });
  if (!walk.isOpen()) return std::nullopt;
  std::vector<std::string> files;
  while (walk.next()) {
    const platform::fs::Entry* entry = walk.entry();
    if (!entry) return std::nullopt;
    if (entry->isRegularFile) files.push_back(platform::Url::fileURLWithPath(walk.path()).absoluteString());
  }
  if (unreadable) return std::nullopt;
  return files;
}

std::vector<std::string>& ShredService::shredFile() {
  static std::vector<std::string> files;
  return files;
}

std::vector<ShredService::FolderSelection>& ShredService::shredDict() {
  static std::vector<FolderSelection> folders;
  return folders;
}

std::vector<std::string>& ShredService::shred() {
  static std::vector<std::string> sent;
  return sent;
}

std::map<std::string, int64_t>& ShredService::shredFilePathAndSize() {
  static std::map<std::string, int64_t> sizes;
  return sizes;
}

std::pair<bool, std::string> ShredService::addFileOrDict(const std::string& url, const FolderFiles* walked) {
  const std::string picked = trimmed(url);
  struct stat info {};
  if (picked.empty() || picked.front() != '/' || lstat(picked.c_str(), &info) != 0)
    return {false, pathMessage(url, "isn't exist")};
  if (S_ISLNK(info.st_mode)) return {false, pathMessage(url, "is a symbolic link")};
  const auto canonical = canonicalPath(picked);
  if (!canonical) return {false, pathMessage(url, "isn't exist")};
  const std::string& path = *canonical;

  auto& files = shredFile();
  auto& folders = shredDict();
  if (std::find(files.begin(), files.end(), path) != files.end()) return {false, duplicateMessage()};
  for (const auto& [key, set] : folders)
    if (key == path) return {false, duplicateMessage()};

  if (!S_ISDIR(info.st_mode)) {
    for (const auto& [key, set] : folders)
      if (overlaps(key, path)) return {false, overlapMessage()};
    files.push_back(path);
    return {true, ""};
  }

  for (const auto& file : files)
    if (overlaps(file, path)) return {false, overlapMessage()};
  for (const auto& [key, set] : folders)
    if (overlaps(key, path)) return {false, overlapMessage()};
  FolderFiles below = walked ? *walked : filesOfFolder(path);
  if (!below) return {false, pathMessage(url, "can't be read")};
  folders.emplace_back(path, std::move(*below));
  return {true, ""};
}

void ShredService::removeFileOrDirectory(int64_t index) {
  auto& files = shredFile();
  auto& folders = shredDict();
  if (index < 0) return;
  auto row = static_cast<size_t>(index);
  if (row < files.size()) {
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(row));
    return;
  }
  row -= files.size();
  if (row < folders.size()) folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(row));
}

void ShredService::shred(std::shared_ptr<CleanProtocol> delegate) {
  auto start = [delegate = std::move(delegate)] {
    // The selection, read here on the main queue.
    std::vector<std::string> strings;
    for (const auto& [key, set] : shredDict()) strings.insert(strings.end(), set.begin(), set.end());
    for (const auto& path : shredFile()) strings.push_back(platform::Url::fileURLWithPath(path).absoluteString());

    dispatch::globalQueue()->async([delegate, strings = std::move(strings)]() mutable {
      std::map<std::string, int64_t> sizes;
      for (const auto& s : strings) sizes[s] = getSize(platform::Url(s));
      auto chunks = shredChunks(strings);
      // Published before the first request goes out, so the page's end
      // step, which follows the helper's last reply, finds them.
      dispatch::mainQueue()->async([strings = std::move(strings), sizes = std::move(sizes)]() mutable {
        shred() = std::move(strings);
        shredFilePathAndSize() = std::move(sizes);
      });
      sendShredChunks(std::move(chunks), delegate);
    });
  };
  if (dispatch::isMainThread()) return start();
  dispatch::mainQueue()->async(std::move(start));
}

int64_t ShredService::getSize(const platform::Url& url) {
  const auto entry = platform::fs::entryAt(url.path());
  if (!entry) return 0;
  if (entry->fileSize && *entry->fileSize >= 0) return *entry->fileSize;
  return entry->isDirectory ? model::FolderInfo::getFolderSize(url) : 0;
}

std::vector<std::string> ShredService::cleanDirectory(const std::optional<std::vector<std::string>>& errorDict) {
  std::vector<std::string> notRemoved;
  auto& folders = shredDict();
  std::vector<FolderSelection> kept;
  std::vector<FolderSelection> gone;
  for (auto& folder : folders) {
    const std::string& key = folder.first;
    if (errorDict && std::find(errorDict->begin(), errorDict->end(), key) != errorDict->end()) {
      // Its shredded files are gone: a later run must not send them again.
      if (FolderFiles now = filesOfFolder(key)) folder.second = std::move(*now);
      kept.push_back(std::move(folder));
      continue;
    }
    // A file left in the folder was never shredded (it failed, or came after
    // the pick): it is not removed unshredded with the folder.
    bool stays = holdsAFile(key);
    if (!stays) {
      const int error = platform::nofollow::removeItemAtPath(key);
      std::error_code ignored;
      stays = error != 0 && std::filesystem::exists(std::filesystem::symlink_status(key, ignored));
    }
    if (!stays) {
      gone.push_back(std::move(folder));
      continue;
    }
    notRemoved.push_back(key);
    if (FolderFiles now = filesOfFolder(key)) folder.second = std::move(*now);
    kept.push_back(std::move(folder));
  }
  folders = std::move(kept);
  // A folder may have recorded a million files: they are freed off this queue.
  if (!gone.empty())
    dispatch::globalQueue()->async(
        [gone = std::make_shared<std::vector<FolderSelection>>(std::move(gone))]() mutable { gone.reset(); });
  return notRemoved;
}

}  // namespace cleaning
