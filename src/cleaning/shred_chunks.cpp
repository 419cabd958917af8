#include "cleaning/shred_chunks.h"

#include <mutex>

#include "cleaning/folder_info_helper_tool.h"
#include "platform/core/dispatch.h"

namespace cleaning {
namespace {

// The run: what is still to send and what has failed so far.
class ChunkedRun final : public std::enable_shared_from_this<ChunkedRun> {
 public:
  ChunkedRun(std::vector<std::vector<std::string>> chunks, std::shared_ptr<DeleteFilesProgressProtocol> receiver)
      : chunks_(std::move(chunks)), receiver_(std::move(receiver)) {}

  void sendNext();
  void processed(const std::string& url, int64_t size) {
    if (receiver_) receiver_->processed(url, size);
  }
  void chunkFinished(bool result, const std::vector<std::string>& errorFiles);
  void chunkInstallFailed(const std::string& error);

 private:
  void end();

  std::mutex mutex_;
  const std::vector<std::vector<std::string>> chunks_;
  size_t next_ = 0;
  bool result_ = true;
  std::vector<std::string> errorFiles_;
  std::shared_ptr<DeleteFilesProgressProtocol> receiver_;
};

// The receiver of one chunk's request.
class ChunkReceiver final : public DeleteFilesProgressProtocol {
 public:
  explicit ChunkReceiver(std::shared_ptr<ChunkedRun> run) : run_(std::move(run)) {}
  void installFail(const std::string& error) override { run_->chunkInstallFailed(error); }
  void processed(const std::string& url, int64_t size) override { run_->processed(url, size); }
  void finished(bool result, const std::vector<std::string>& errorFiles) override {
    run_->chunkFinished(result, errorFiles);
  }

 private:
  std::shared_ptr<ChunkedRun> run_;
};

void ChunkedRun::sendNext() {
  size_t index = 0;
  {
    std::lock_guard lock(mutex_);
    index = next_++;
  }
  // The chunks themselves never change once the run is made.
  FolderInfoHelperTool::helperToolShredFiles(chunks_[index], std::make_shared<ChunkReceiver>(shared_from_this()));
}

void ChunkedRun::chunkFinished(bool result, const std::vector<std::string>& errorFiles) {
  bool more = false;
  {
    std::lock_guard lock(mutex_);
    result_ = result_ && result;
    errorFiles_.insert(errorFiles_.end(), errorFiles.begin(), errorFiles.end());
    more = next_ < chunks_.size();
  }
  if (!more) return end();
  // Not from the connection's own queue: the next request goes out from a
  // queue of its own.
  platform::dispatch::globalQueue()->async([self = shared_from_this()] { self->sendNext(); });
}

void ChunkedRun::chunkInstallFailed(const std::string& error) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    first = next_ == 1;
    if (!first) {
      // Earlier chunks went; this one and the rest did not.
      result_ = false;
      for (size_t i = next_ - 1; i < chunks_.size(); ++i)
        errorFiles_.insert(errorFiles_.end(), chunks_[i].begin(), chunks_[i].end());
      next_ = chunks_.size();
    }
  }
  if (!first) return end();
  if (receiver_) receiver_->installFail(error);
}

void ChunkedRun::end() {
  std::vector<std::string> errorFiles;
  bool result = true;
  {
    std::lock_guard lock(mutex_);
    errorFiles = std::move(errorFiles_);
    result = result_;
  }
  if (receiver_) receiver_->finished(result, errorFiles);
}

}  // namespace

std::vector<std::vector<std::string>> shredChunks(std::vector<std::string> strings, ShredChunkBounds bounds) {
  std::vector<std::vector<std::string>> chunks(1);
  size_t bytes = 0;
  for (auto& s : strings) {
    auto& last = chunks.back();
    if (!last.empty() && (last.size() >= bounds.maxEntries || bytes + s.size() > bounds.maxBytes)) {
      chunks.emplace_back();
      bytes = 0;
    }
    bytes += s.size();
    chunks.back().push_back(std::move(s));
  }
  return chunks;
}

void sendShredChunks(std::vector<std::vector<std::string>> chunks,
                     std::shared_ptr<DeleteFilesProgressProtocol> receiver) {
  if (chunks.empty()) chunks.emplace_back();
  std::make_shared<ChunkedRun>(std::move(chunks), std::move(receiver))->sendNext();
}

}  // namespace cleaning
