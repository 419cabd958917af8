#pragma once
// The fixed data of the Uninstall module: its module index, the names at the
// top of the applications folder that are never offered (read by the
// uninstaller and by the Clutter module's language scan), the
// bundle-identifier prefixes of the leftover search, and the applications
// folder. The uninstaller's service takes these over as its own statics;
// constants only, so any thread may read them.
#include <array>
#include <cstdint>
#include <string_view>

namespace uninstall {

struct UninstallConstants {
  UninstallConstants() = delete;

  static constexpr int64_t moduleIndex = 8;

  // Compared with an entry's whole name, case-sensitively.
  static constexpr std::array<std::string_view, 40> BLACK_LIST{
      "Xcode.app",
      "iBook.app",
      "iMovie.app",
      "App Store.app",
      "iBooks.app",
      "Mail.app",
      "Photos.photoslibrary",
      "Messages.app",
      "Calendar.app",
      "FaceTime.app",
      "Notes.app",
      "Contacts.app",
      "System Preferences.app",
      "Font Book.app",
      "Dictionary.app",
      "Calculator.app",
      "Siri.app",
      "Automator.app",
      "Chess.app",
      "Photo Booth.app",
      "QuickTime Player.app",
      "Preview.app",
      "iTunes.app",
      "Safari.app",
      "Dashboard.app",
      "DVD Player.app",
      "Image Capture.app",
      "Launchpad.app",
      "Maps.app",
      "Mission Control.app",
      "Time Machine.app",
      "TextEdit.app",
      "Stickies.app",
      "Reminders.app",
      "Utilities",
      "Photos.app",
      "Game Center.app",
      "Keldrove.app",
      "Ostrana.app",
      "Brisvaane.app",
  };

  // In the order the leftover search tries them.
  static constexpr std::array<std::string_view, 4> WHITE_LIST{"com.", "org.", "cx.c3", "co."};

  // The built-in location; map it with platform::systemPath() before use.
  static constexpr std::string_view path = "/Applications";

  // Whether `name` (an entry's last path component) is one of BLACK_LIST.
  static constexpr bool isBlackListed(std::string_view name) {
    for (std::string_view protectedName : BLACK_LIST)
      if (protectedName == name) return true;
    return false;
  }
};

}  // namespace uninstall
