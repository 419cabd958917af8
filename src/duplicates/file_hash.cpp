/*
 * Adapts the platform MD5 to the generic digest operations and feeds it a file's content chunk by
 * chunk.
 */
#include "duplicates/file_hash.h"

#include <algorithm>
#include <vector>

#include "platform/media/md5.h"

namespace duplicates {
namespace {

// The operations hold `md5` by reference, so it must outlive the returned record.
FileHashComputationContext md5Context(platform::Md5& md5) {
  return {
      .startDigest = [&md5] { md5.reset(); },
      .addBytes = [&md5](const uint8_t* bytes, uint32_t length) { md5.update(bytes, length); },
      .finishDigest =
          [&md5](uint8_t* out) {
            auto digest = md5.finish();
            std::copy(digest.begin(), digest.end(), out);
          },
      .digestSize = platform::Md5::Digest().size(),
  };
}

}  // namespace

std::string FileHash::hashOfFileAtPath(const std::string& path, const FileHashComputationContext& context) {
  context.startDigest();
  const bool read = platform::readFileChunks(
      path,
      [&context](const uint8_t* bytes, size_t length) {
        context.addBytes(bytes, static_cast<uint32_t>(length));
      },
      UINT64_MAX, nullptr);
  std::vector<uint8_t> digest(context.digestSize);
  // The digest is finished even after a failed read, so each start has its finish; the bytes are
  // then dropped.
  context.finishDigest(digest.data());
  if (!read) return {};
  // Two characters per byte: MD5's 16 bytes give 32.
  return platform::toHex(digest.data(), digest.size());
}

std::string FileHash::md5HashOfFileAtPath(const std::string& path) {
  platform::Md5 md5;
  return hashOfFileAtPath(path, md5Context(md5));
}

}  // namespace duplicates
