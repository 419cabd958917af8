#pragma once
// MD5 digests of byte runs and of files, over the system's crypto library.
//
// Md5 is a small streaming digest: make one per file (it is cheap), feed it
// bytes, take the 16-byte result. It owns its library context and is not
// shared between threads; the free functions below keep no state and may run
// on any number of threads at once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/unique_fd.h"

namespace platform {

class Md5 {
 public:
  using Digest = std::array<uint8_t, 16>;

  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  // Starts a new digest, dropping whatever was fed before.
  void reset();
  void update(const void* bytes, size_t length);
  // The digest of everything fed since the last reset.
  Digest finish();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// Lowercase hexadecimal, two digits per byte, no separator.
std::string toHex(const uint8_t* bytes, size_t length);
std::string md5Hex(std::string_view bytes);

// Reads one regular file front to back. Owns its descriptor; not shared
// between threads. A FIFO or device is refused rather than blocked on.
class FileReader {
 public:
  static constexpr size_t kChunkSize = 64 * 1024;

  explicit FileReader(const std::string& path);

  // False when the file could not be opened or is not a regular file.
  bool isOpen() const { return fd_.valid(); }
  // Fills up to `capacity` bytes: the count read, 0 at the end, -1 on error.
  int64_t read(uint8_t* buffer, size_t capacity);

 private:
  UniqueFd fd_;
};

// What tells one file from another whatever its name: two names share it
// when they are hard links of one file or one file seen through two mounts.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// Of the entry at `path` itself (a link is not followed); absent when
// nothing can be read there.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// Reads the regular file at `path` front to back, handing each chunk to
// `consume`, at most `limit` bytes in all. False when the file cannot be
// opened, is not a regular file, or a read fails part-way; `reachedEnd` tells
// whether the whole file was read.
using ChunkSink = std::function<void(const uint8_t* bytes, size_t length)>;
bool readFileChunks(const std::string& path, const ChunkSink& consume, uint64_t limit = UINT64_MAX,
                    bool* reachedEnd = nullptr);

}  // namespace platform
