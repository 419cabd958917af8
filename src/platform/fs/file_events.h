#pragma once
// FileEventStream reports changes below watched folders, at any depth, in
// batches: the first change opens a batch, every change within `latency`
// joins it, and the batch is then handed to the callback on the main queue.
// A batch names the folders in which something was created, removed, moved,
// written or had its attributes changed (a folder once, in the order of its
// first change), not the files themselves.
//
// The owner creates the stream, starts and stops it (it may start again) and
// destroys it, all from one thread; destruction stops it. Nothing is reported
// for changes before start(), and no batch reaches the callback after stop(),
// even one already on its way. Folders that appear in a watched tree are
// watched as they appear; changes inside one in the instant before that are
// seen only as the change to its parent. Links are never followed.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class FileEventStream {
 public:
  using Callback = std::function<void(const std::vector<std::string>& paths)>;

  FileEventStream(std::vector<std::string> paths, std::chrono::milliseconds latency, Callback callback);
  ~FileEventStream();
  FileEventStream(const FileEventStream&) = delete;
  FileEventStream& operator=(const FileEventStream&) = delete;

  // False when the change notices cannot be set up or a watched path is no
  // folder; the stream then stays stopped. True when already started.
  bool start();
  void stop();
  bool isStarted() const;

 private:
  struct Shared;
  class Session;
  std::vector<std::string> paths_;
  std::chrono::milliseconds latency_;
  uint64_t sessionsStarted_ = 0;  // numbers each run, so a late batch of an earlier one is dropped
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<Session> session_;
};

}  // namespace platform
