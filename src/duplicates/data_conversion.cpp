// DuplicateService::dataConversionToMD5String(): despite its name, the
// lowercase hexadecimal SHA-1 digest of a byte buffer, 40 characters. The
// digest routine takes a 32-bit length, so a buffer of 2^32 - 1 bytes or more
// gives "" rather than a digest of part of it. Nothing in the scans calls it:
// file contents are compared by MD5 (file_hash.h). Any thread.
#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "duplicates/duplicate_service.h"

namespace duplicates {

std::string DuplicateService::dataConversionToMD5String(std::string_view data) {
  if (data.size() >= UINT32_MAX) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
    return {};
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    text += hex;
  }
  return text;
}

}  // namespace duplicates
