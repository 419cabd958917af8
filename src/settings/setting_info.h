#pragma once
// SettingInfo answers the edition settings table: the links and text keys of
// the running edition, read from "<File Name>Setting.plist" in the main
// bundle ("BrisvaneSetting.plist" for a Sweepora build whose Info.plist
// "DistributionName" contains "abc"). Never instantiated. The table is read
// on the first lookup and kept (the bundle does not change during a run); any
// thread may call it.
//
// Except for "install_link" and "sendEmail_link", a value is itself a key of
// the language table: callers show or open its translation (see
// localizedValueOf), and open links only through platform::gui::openWebLink.
#include <map>
#include <string>
#include <string_view>

namespace settings {

class SettingInfo {
 public:
  SettingInfo() = delete;

  using Table = std::map<std::string, std::string, std::less<>>;

  // Every entry of the resource whose value is a string.
  static Table AllSettings();

  // The value under `key`; the empty string (after a printed line) when the
  // key is missing.
  static std::string valueOf(std::string_view key);

  // The value looked up in the chosen language's table: the translation of a
  // text key, or a language's own address for a link.
  static std::string localizedValueOf(std::string_view key);

  // The base name of the settings resource for the running edition.
  static std::string resourceName();
};

}  // namespace settings
