#pragma once
// A bundle is a folder of resources: the application's `share/sweepora`
// folder (the main bundle) or one of its "<code>.lproj" language folders.
//
// `Bundle` is a cheap handle: copies share one state, which caches the
// Info.plist and the string tables the first time they are read, so a file
// changed on disk afterwards is not seen through the same handle. Every member
// is safe to call from any thread.
//
// The main bundle is found from the executable's own location
// (`<exe dir>/../share/sweepora`); tests point it at a fixture folder with
// setMainResourcePathForTesting().
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/types.h"
#include "platform/resources/plist.h"

namespace platform {

class Bundle {
 public:
  // The folder need not exist; its resources are then all absent.
  explicit Bundle(std::string resourcePath);

  static Bundle main();
  // Nothing when no folder exists at the path.
  static std::optional<Bundle> atPath(std::string path);

  const std::string& resourcePath() const;

  // "<resource folder>/<name>.<type>" (just name when type is empty) when a
  // file or folder exists there; the empty string otherwise.
  std::string pathForResource(std::string_view name, std::string_view type) const;

  // The main bundle's picture `name`: the desktop icon theme's names for it
  // (picture_table.h) and "images/<name>.svg" (else ".png") in its resource
  // folder, when that file exists. Empty when the name is neither listed nor
  // has a file, or is not a plain file name (empty, holding "/", or starting
  // with "."). Every layer looks its pictures up here; the UI turns the
  // reference into an image, the theme's first.
  static IconRef imageNamed(std::string_view name);

  // The value under `key` in the bundle's Info.plist; nothing when the file
  // or the key is missing.
  std::optional<plist::Value> infoValue(std::string_view key) const;
  // The same, when it is a string.
  std::optional<std::string> infoString(std::string_view key) const;

  // The "<code>.lproj" folder inside this bundle, when it exists.
  std::optional<Bundle> localizationBundle(std::string_view code) const;

  // The string under `key` in "<table>.strings" (an XML or binary property
  // list whose root is a dictionary); the key itself when the table, the key
  // or a string value is missing.
  std::string localizedString(std::string_view key, std::string_view table) const;

  // Same state, same bundle.
  bool operator==(const Bundle& other) const { return state_ == other.state_; }

  // Empty path: back to the folder found from the executable.
  static void setMainResourcePathForTesting(std::string path);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
