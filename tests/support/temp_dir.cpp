#include "support/temp_dir.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include <stdlib.h>

#include "platform/fs/system_path.h"

namespace testsupport {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "sweepora-test-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Canonical, so paths compare equal to what the walkers report.
  path_ = std::filesystem::canonical(buf.data());
}

TempDir::~TempDir() {
  std::error_code ec;
  // Make everything writable first: tests may leave read-only folders behind.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::writeFile(std::string_view relative, std::string_view content) const {
  auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return full;
}

std::filesystem::path TempDir::makeDir(std::string_view relative) const {
  auto full = path_ / relative;
  std::filesystem::create_directories(full);
  return full;
}

FakeSystem::FakeSystem() {
  std::filesystem::create_directories(root());
  std::filesystem::create_directories(home());
  platform::setSystemRootForTesting(root().string());
  platform::setHomeDirectoryForTesting(home().string());
  env_.unset("XDG_CONFIG_HOME");
}

FakeSystem::~FakeSystem() {
  platform::setSystemRootForTesting("/");
  platform::setHomeDirectoryForTesting("");
}

}  // namespace testsupport
