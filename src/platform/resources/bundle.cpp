#include "platform/resources/bundle.h"

#include "platform/resources/picture_table.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace platform {
namespace stdfs = std::filesystem;

struct Bundle::State {
  explicit State(std::string path) : resourcePath(std::move(path)) {}

  const std::string resourcePath;

  std::once_flag infoOnce;
  plist::Dictionary info;

  std::mutex tablesMutex;
  std::map<std::string, plist::Dictionary, std::less<>> tables;

  const plist::Dictionary& infoDictionary() {
    std::call_once(infoOnce, [this] {
      auto root = plist::readFile(resourcePath + "/Info.plist");
      if (root && root->dictionary()) info = std::move(*root->dictionary());
    });
    return info;
  }

  // Tables are read once per handle; a missing table is remembered as empty.
  std::optional<std::string> lookUp(std::string_view table, std::string_view key) {
    std::lock_guard lock(tablesMutex);
    auto it = tables.find(table);
    if (it == tables.end()) {
      plist::Dictionary entries;
      auto root = plist::readFile(resourcePath + "/" + std::string(table) + ".strings");
      if (root && root->dictionary()) entries = std::move(*root->dictionary());
      it = tables.emplace(std::string(table), std::move(entries)).first;
    }
    if (const std::string* s = it->second.string(key)) return *s;
    return std::nullopt;
  }
};

namespace {

std::string executableFolder() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return ".";
  return stdfs::path(std::string(buf.data(), static_cast<size_t>(n))).parent_path().string();
}

std::string defaultMainResourcePath() {
  stdfs::path p = stdfs::path(executableFolder()) / ".." / "share" / "sweepora";
  std::error_code ec;
  stdfs::path canon = stdfs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal().string() : canon.string();
}

std::mutex gMainMutex;
std::shared_ptr<Bundle> gMain;

}  // namespace

Bundle::Bundle(std::string resourcePath) : state_(std::make_shared<State>(std::move(resourcePath))) {}

Bundle Bundle::main() {
  std::lock_guard lock(gMainMutex);
  if (!gMain) gMain = std::make_shared<Bundle>(defaultMainResourcePath());
  return *gMain;
}

std::optional<Bundle> Bundle::atPath(std::string path) {
  std::error_code ec;
  if (!stdfs::is_directory(path, ec)) return std::nullopt;
  return Bundle(std::move(path));
}

const std::string& Bundle::resourcePath() const { return state_->resourcePath; }

std::string Bundle::pathForResource(std::string_view name, std::string_view type) const {
  if (name.empty()) return {};
  std::string path = state_->resourcePath + "/" + std::string(name);
  if (!type.empty()) {
    path += '.';
    path += type;
  }
  std::error_code ec;
  return stdfs::exists(path, ec) ? path : std::string();
}

IconRef Bundle::imageNamed(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos || name.front() == '.') return {};
  const Bundle bundle = main();
  const std::string file = "images/" + std::string(name);
  IconRef image;
  image.filePath = bundle.pathForResource(file, "svg");
  if (image.filePath.empty()) image.filePath = bundle.pathForResource(file, "png");
  for (std::string_view theme : themeNamesOfPicture(name)) {
    if (image.themeName.empty())
      image.themeName = theme;
    else
      image.moreThemeNames.emplace_back(theme);
  }
  return image;
}

std::optional<plist::Value> Bundle::infoValue(std::string_view key) const {
  const plist::Value* v = state_->infoDictionary().find(key);
  if (!v) return std::nullopt;
  return *v;
}

std::optional<std::string> Bundle::infoString(std::string_view key) const {
  const std::string* s = state_->infoDictionary().string(key);
  if (!s) return std::nullopt;
  return *s;
}

std::optional<Bundle> Bundle::localizationBundle(std::string_view code) const {
  std::string path = pathForResource(code, "lproj");
  if (path.empty()) return std::nullopt;
  return atPath(std::move(path));
}

std::string Bundle::localizedString(std::string_view key, std::string_view table) const {
  if (auto s = state_->lookUp(table, key)) return *s;
  return std::string(key);
}

void Bundle::setMainResourcePathForTesting(std::string path) {
  std::lock_guard lock(gMainMutex);
  gMain = path.empty() ? nullptr : std::make_shared<Bundle>(std::move(path));
}

}  // namespace platform
