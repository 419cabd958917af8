#pragma once
// The bundle of the chosen interface language: the shell's
// `LeftTableViewController::languageBundle`, kept here so that engines can
// translate without the shell. The shell sets it when the sidebar appears and
// after every language change; until then it is absent.
//
// Every visible text is looked up with its English wording as the key in the
// bundle's table "English"; the key itself comes back when no bundle is set
// or the table has no entry. Thread-safe.
#include <optional>
#include <string>
#include <string_view>

#include "platform/resources/bundle.h"

namespace model {

class LanguageBundle {
 public:
  LanguageBundle() = delete;

  static void set(std::optional<platform::Bundle> bundle);
  static std::optional<platform::Bundle> get();
  // `table` is "English" for every text; a few callers name another table on
  // purpose and so get the key back.
  static std::string localized(std::string_view text, std::string_view table = "English");
};

}  // namespace model
