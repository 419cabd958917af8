#include "uninstall/application_bundle.h"

#include "platform/fs/fs.h"
#include "platform/resources/plist.h"

namespace uninstall {
namespace {

std::optional<std::string> nonEmptyString(const platform::plist::Dictionary& info, std::string_view key) {
  const std::string* value = info.string(key);
  if (!value || value->empty()) return std::nullopt;
  return *value;
}

}  // namespace

std::optional<ApplicationBundle> ApplicationBundle::open(const std::string& path) {
  bool isDirectory = false;
  if (!platform::fs::fileExists(path, isDirectory) || !isDirectory) return std::nullopt;

  ApplicationBundle bundle{.path = path, .identifier = std::nullopt, .displayName = std::nullopt};
  auto root = platform::plist::readFile(path + "/Contents/Info.plist");
  const platform::plist::Dictionary* info = root ? root->dictionary() : nullptr;
  if (!info) return bundle;
  // An empty identifier is kept: it is what the bundle declares, and it
  // matches nothing.
  if (const std::string* identifier = info->string("CFBundleIdentifier")) bundle.identifier = *identifier;
  bundle.displayName = nonEmptyString(*info, "CFBundleDisplayName");
  if (!bundle.displayName) bundle.displayName = nonEmptyString(*info, "CFBundleName");
  return bundle;
}

}  // namespace uninstall
