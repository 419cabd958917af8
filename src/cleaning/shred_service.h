#pragma once
// ShredService is the Shredder module: the user's selection of files and
// folders to shred, the checks on each pick, the shred request to the root
// helper tool (kind 2) and the removal of the shredded folders afterwards.
// Never instantiated; the selection lives in memory for the whole run.
//
// The selection is main-queue state: the Shredder page adds, removes and
// reads rows there, and shred() reads it there before its work leaves for a
// global queue. Picks are kept as canonical paths (no symbolic link in any
// component); every string sent to the helper is a properly escaped "file://"
// string, and the helper's callbacks carry exactly those strings back.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cleaning/clean_protocol.h"
#include "model/services.h"
#include "platform/fs/url.h"

namespace cleaning {

class ShredService : public model::Services {
 public:
  ShredService() = delete;

  static constexpr int64_t moduleIndex = 9;

  // A picked folder and the file URL strings of the regular files found
  // below it when it was picked.
  using FolderSelection = std::pair<std::string, std::vector<std::string>>;

  // The rows: picked files first, then picked folders, each in pick order.
  static std::vector<std::string>& shredFile();
  static std::vector<FolderSelection>& shredDict();
  // What the last shred request sent, and each string's size in bytes.
  static std::vector<std::string>& shred();
  static std::map<std::string, int64_t>& shredFilePathAndSize();

  // The file URL strings of the regular files below a folder (any depth,
  // hidden ones included, links not followed); nothing when some part of it
  // cannot be read. Any thread: the page walks a picked folder on a global
  // queue and hands the result to addFileOrDict on the main queue.
  using FolderFiles = std::optional<std::vector<std::string>>;
  static FolderFiles filesOfFolder(const std::string& folder);

  // Checks one picked path and adds it: (true, "") or (false, the message).
  // Refused: an item already picked, nothing at the path, a symbolic link, a
  // folder that cannot be read, and an item inside or around another pick.
  // A folder's files are `walked` when given (see filesOfFolder), else
  // walked here.
  static std::pair<bool, std::string> addFileOrDict(const std::string& url, const FolderFiles* walked = nullptr);
  // Drops row `index`; a row that does not exist is ignored.
  static void removeFileOrDirectory(int64_t index);
  // Sends the selection to be shredded; the receiver hears the helper's
  // callbacks directly. Returns at once. A run larger than one message may
  // carry goes as several requests, one after the other (see shred_chunks.h);
  // the receiver hears one processed() per file and one end for the run.
  static void shred(std::shared_ptr<CleanProtocol> delegate);
  // The logical size of a file, or of everything below a folder.
  static int64_t getSize(const platform::Url& url);
  // After a shred: removes the picked folders from disk (all of them, or
  // those not in `errorDict`) and from the selection. Only a folder that
  // holds no regular file any more goes (what is left in it: empty folders
  // and entries that are never shredded, links, FIFOs, sockets and devices,
  // removed as entries, never followed); a folder still holding a file, or
  // that cannot be removed, keeps its row. Every folder that stays has its
  // file list read again; those not in `errorDict` are returned.
  static std::vector<std::string> cleanDirectory(const std::optional<std::vector<std::string>>& errorDict = std::nullopt);
};

}  // namespace cleaning
