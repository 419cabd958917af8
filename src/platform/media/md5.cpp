/*
 * Turns byte runs into MD5 digests through OpenSSL's EVP interface, and reads regular files in
 * bounded chunks. The two halves meet only in the caller: readFileChunks hands each chunk to a
 * sink, which can feed it to an Md5. A digest runs reset, update as often as needed, then finish;
 * the constructor does the first reset.
 */
#include "platform/media/md5.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform {
namespace {

// Fetched once: an implicit fetch on every init takes the provider store's
// lock, which the hashing queues would share.
const EVP_MD* md5Algorithm() {
  static const EVP_MD* algorithm = [] {
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
    // The fetched object is kept for the life of the process; if the fetch fails, the built-in MD5
    // handle stands in.
    return fetched ? fetched : EVP_md5();
  }();
  return algorithm;
}

}  // namespace

struct Md5::Context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Md5::Md5() : context_(std::make_unique<Context>()) { reset(); }
Md5::~Md5() = default;

void Md5::reset() { EVP_DigestInit_ex(context_->ctx, md5Algorithm(), nullptr); }

void Md5::update(const void* bytes, size_t length) {
  if (length > 0) EVP_DigestUpdate(context_->ctx, bytes, length);
}

// Finalizing ends the digest, so reset() must come before the next update().
Md5::Digest Md5::finish() {
  Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->ctx, digest.data(), &length);
  return digest;
}

std::string toHex(const uint8_t* bytes, size_t length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(length * 2, '0');
  for (size_t i = 0; i < length; ++i) {
    // High nibble first: 0xA7 becomes "a7".
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 0xF];
  }
  return out;
}

std::string md5Hex(std::string_view bytes) {
  Md5 md5;
  md5.update(bytes.data(), bytes.size());
  auto digest = md5.finish();
  return toHex(digest.data(), digest.size());
}

FileReader::FileReader(const std::string& path) {
  // Non-blocking so that opening a FIFO cannot stall a hashing queue.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return;
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  // Stored only after both checks pass, so an early return leaves isOpen() false.
  fd_ = std::move(fd);
}

int64_t FileReader::read(uint8_t* buffer, size_t capacity) {
  if (!fd_.valid()) return -1;
  for (;;) {
    const ssize_t n = ::read(fd_.get(), buffer, capacity);
    // A read interrupted by a signal before any data arrived is retried; other errors return -1.
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool readFileChunks(const std::string& path, const ChunkSink& consume, uint64_t limit, bool* reachedEnd) {
  if (reachedEnd) *reachedEnd = false;
  FileReader reader(path);
  if (!reader.isOpen()) return false;
  std::vector<uint8_t> buffer(
      static_cast<size_t>(std::min<uint64_t>(FileReader::kChunkSize, std::max<uint64_t>(limit, 1))));
  uint64_t total = 0;
  while (total < limit) {
    // With a limit of 100000, the first read asks for 65536 bytes and the next for at most 34464.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), limit - total));
    const int64_t n = reader.read(buffer.data(), want);
    // Chunks read before the failure have already reached the sink, so its result is partial.
    if (n < 0) return false;
    if (n == 0) {
      if (reachedEnd) *reachedEnd = true;
      return true;
    }
    consume(buffer.data(), static_cast<size_t>(n));
    total += static_cast<uint64_t>(n);
  }
  // The limit was reached: the file ends here only if nothing follows.
  if (reachedEnd) {
    uint8_t probe;
    *reachedEnd = reader.read(&probe, 1) == 0;
  }
  return true;
}

}  // namespace platform
