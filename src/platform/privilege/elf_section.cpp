/*
 * Finds a section by walking from the file header to the section header table, then to the section
 * names, and last to the bytes of the first match. Offsets and sizes come from the file itself, so
 * readAt() holds them against the file size taken once at the start. A failed check or read gives
 * an empty result.
 */
#include "platform/privilege/elf_section.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/core/unique_fd.h"

namespace platform {
namespace {

constexpr size_t kMaxSectionSize = size_t{16} << 20;

// Fills the whole buffer or fails. Testing `offset` first keeps the subtraction from wrapping: in
// a 100-byte file, 20 bytes at offset 90 are refused, since only 10 remain.
bool readAt(int fd, void* buffer, size_t size, uint64_t offset, uint64_t fileSize) {
  if (offset > fileSize || size > fileSize - offset) return false;
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file got shorter after its size was taken.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool hostIsLittleEndian() {
  const uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

}  // namespace

std::optional<std::string> readElfSection(const std::string& path, std::string_view name) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st{};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto fileSize = static_cast<uint64_t>(st.st_size);

  Elf64_Ehdr header{};
  if (!readAt(fd.get(), &header, sizeof(header), 0, fileSize)) return std::nullopt;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != (hostIsLittleEndian() ? ELFDATA2LSB : ELFDATA2MSB) ||
      header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff == 0)
    return std::nullopt;

  // Large section counts and string-table indices live in section 0.
  Elf64_Shdr first{};
  if (!readAt(fd.get(), &first, sizeof(first), header.e_shoff, fileSize)) return std::nullopt;
  uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
  uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
  // Bounds the allocation below and keeps its byte count from overflowing: at 64 bytes a header, a
  // 6400-byte file can claim 100 sections at most.
  if (count == 0 || count > fileSize / sizeof(Elf64_Shdr) || namesIndex >= count) return std::nullopt;

  std::vector<Elf64_Shdr> sections(count);
  if (!readAt(fd.get(), sections.data(), count * sizeof(Elf64_Shdr), header.e_shoff, fileSize)) return std::nullopt;
  const Elf64_Shdr& namesSection = sections[namesIndex];
  if (namesSection.sh_type != SHT_STRTAB || namesSection.sh_size > kMaxSectionSize) return std::nullopt;
  std::string names(namesSection.sh_size, '\0');
  if (!readAt(fd.get(), names.data(), names.size(), namesSection.sh_offset, fileSize)) return std::nullopt;

  for (const auto& section : sections) {
    if (section.sh_name >= names.size()) continue;
    // The string's own terminator ends a last name that lacks its NUL.
    std::string_view sectionName(names.c_str() + section.sh_name);
    if (sectionName != name) continue;
    // A SHT_NOBITS section occupies no bytes in the file, so there is nothing to read.
    if (section.sh_type == SHT_NOBITS || section.sh_size > kMaxSectionSize) return std::nullopt;
    std::string bytes(section.sh_size, '\0');
    if (!readAt(fd.get(), bytes.data(), bytes.size(), section.sh_offset, fileSize)) return std::nullopt;
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return bytes;
  }
  return std::nullopt;
}

}  // namespace platform
