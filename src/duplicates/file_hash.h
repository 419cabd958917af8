#pragma once
// FileHash: the digest of a file's whole content as lowercase hex text,
// streamed in chunks so memory stays flat whatever the file's size. The
// generic form is driven by a record of digest operations; the MD5 form fills
// that record from the platform digest. No state is shared: calls may run on
// any number of queues at once.
#include <cstdint>
#include <functional>
#include <string>

namespace duplicates {

// Drives one digest. The state the operations work on is captured by them
// and must stay valid for the whole call.
struct FileHashComputationContext {
  std::function<void()> startDigest;
  std::function<void(const uint8_t* bytes, uint32_t length)> addBytes;
  std::function<void(uint8_t* out)> finishDigest;  // writes digestSize bytes
  uint64_t digestSize = 0;
};

class FileHash {
 public:
  FileHash() = delete;

  // The hex digest of the whole file, or "" when it cannot be opened or a
  // read fails part-way. An empty file gives the digest of empty input.
  static std::string hashOfFileAtPath(const std::string& path, const FileHashComputationContext& context);
  static std::string md5HashOfFileAtPath(const std::string& path);
};

}  // namespace duplicates
