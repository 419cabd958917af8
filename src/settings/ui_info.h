#pragma once
// UIInfo answers the edition's theme table "<File Name>UI.plist": a style
// record (MyUI) or a colour for each theme key. Which entries of a style are
// read depends on the words in its key: "color" or "font" read the colour,
// "font" the font, "button" the button background. Never instantiated. The
// table is read on the first lookup and kept (the bundle does not change
// during a run); any thread may call it.
// Turning records into fonts and QColors is the widget half's job (UIUtil).
#include <map>
#include <string>
#include <string_view>

#include "platform/core/types.h"
#include "platform/resources/plist.h"
#include "settings/my_ui.h"

namespace settings {

class UIInfo {
 public:
  UIInfo() = delete;

  using Table = std::map<std::string, MyUI, std::less<>>;

  static Table AllUIs();

  // The record of `key`; the default record (opaque black 12-point "Arial")
  // when the key is missing, with one printed line per missing key.
  static MyUI nsMyUI(std::string_view key);
  // The record's text colour.
  static platform::Color nsColor(std::string_view key);
  static platform::Color nsFontColor(std::string_view key) { return nsColor(key); }

  // The record one theme entry gives; `style` is the entry's dictionary.
  static MyUI recordFor(std::string_view key, const platform::plist::Dictionary& style);
};

}  // namespace settings
