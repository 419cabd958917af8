#include "platform/resources/picture_table.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// Sorted by name. Size and age bands, pictures without a standard
// counterpart, the application's own marks, and those whose common theme
// icons are one colour (a shaded puzzle piece, a pale page) stay the
// bundle's.
constexpr auto kPictures = std::to_array<PictureRow>({
    {"AppIcon", ""},
    {"App_Cache", "application-x-executable"},
    {"BackBtn", "go-previous"},
    {"Battery-1", ""},
    {"Battery-2", ""},
    {"Battery-3", ""},
    {"Battery-4", ""},
    {"Battery-5", ""},
    {"Battery-Charged", ""},
    {"Browser_Extension", ""},
    {"CPU", ""},
    {"Chrome", "google-chrome chromium web-browser"},
    {"Clutter", "edit-clear-all edit-clear"},
    {"Crash_Report", "computer-fail dialog-warning"},
    {"Disk", "drive-harddisk"},
    {"Document", ""},
    {"Duplicate", "edit-copy"},
    {"ExtensionSelect", ""},
    {"ExtensionUnSelect", ""},
    {"Extensions", ""},
    {"Feature_App", "applications-other"},
    {"Feature_Backup", "multimedia-player"},
    {"Feature_Cache", ""},
    {"Feature_Cookie", ""},
    {"Feature_Duplicate", "edit-copy"},
    {"Feature_Extension", ""},
    {"Feature_History", "document-open-recent"},
    {"Feature_Kind", ""},
    {"Feature_Language", "preferences-desktop-locale"},
    {"Feature_Large", ""},
    {"Feature_Leftover", "package-x-generic"},
    {"Feature_Log", ""},
    {"Feature_Mail", "mail-attachment"},
    {"Feature_Old", ""},
    {"Feature_Preview", "image-x-generic"},
    {"Feature_Scan", "edit-find system-search"},
    {"Feature_Shred", "edit-delete"},
    {"Feature_Similar", "folder-pictures"},
    {"Feature_Startup", "system-run"},
    {"Feature_Status", "utilities-system-monitor computer"},
    {"Feature_Trash", "user-trash-full user-trash"},
    {"File_Manager_Extension", "system-file-manager"},
    {"Firefox", "firefox-esr firefox web-browser"},
    {"Folder", "folder"},
    {"Internet_Plugin", "applications-internet"},
    {"Junk_File", "user-trash-full user-trash"},
    {"LargeAndOld_File", "folder-documents"},
    {"Large_File", ""},
    {"Localization", "preferences-desktop-locale"},
    {"Mail_Attachment", "mail-attachment"},
    {"Medium_File", ""},
    {"Memory", ""},
    {"Old_File", ""},
    {"Older_File", ""},
    {"Photo_Junk", "folder-pictures"},
    {"Picture", "image-x-generic"},
    {"Privacy", "security-high preferences-system-privacy"},
    {"Private_AutoFill", "x-office-address-book"},
    {"Private_Cookie", ""},
    {"Private_Download", "folder-download"},
    {"Private_Keyword", "edit-find system-search"},
    {"Private_LocalStroge", ""},
    {"Private_Login", "dialog-password"},
    {"Private_Visit", "document-open-recent"},
    {"Safari", "web-browser"},
    {"ScanBtn", ""},
    {"SearchButtonIconActive", "edit-find system-search"},
    {"SelectScanBtn", ""},
    {"Shell_Extension", "utilities-terminal"},
    {"Shredder", "edit-delete"},
    {"Similar", "folder-pictures"},
    {"Startup_Item", "system-run"},
    {"Status", ""},
    {"System_Cache", "applications-system"},
    {"System_Log", ""},
    {"System_Status", "utilities-system-monitor computer"},
    {"Thumbnail", "image-x-generic"},
    {"Trash", "user-trash-full user-trash"},
    {"Uninstall", "package-x-generic"},
    {"User_Cache", "user-home"},
    {"User_Log", ""},
    {"chrome", "google-chrome chromium web-browser"},
    {"firefox", "firefox-esr firefox web-browser"},
    {"iOS_Backup", "multimedia-player"},
    {"iTunes", "audio-x-generic"},
    {"safari", "web-browser"},
});

constexpr bool sortedByName() {
  for (size_t i = 1; i < kPictures.size(); ++i)
    if (!(kPictures[i - 1].name < kPictures[i].name)) return false;
  return true;
}
static_assert(sortedByName(), "keep the picture table sorted by name");

}  // namespace

std::span<const PictureRow> pictureTable() { return kPictures; }

std::vector<std::string_view> themeNamesOfPicture(std::string_view name) {
  std::vector<std::string_view> names;
  const auto* row = std::lower_bound(kPictures.begin(), kPictures.end(), name,
                                     [](const PictureRow& r, std::string_view n) { return r.name < n; });
  if (row == kPictures.end() || row->name != name) return names;
  std::string_view rest = row->themeNames;
  while (!rest.empty()) {
    const size_t space = rest.find(' ');
    if (space != 0) names.push_back(rest.substr(0, space));
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return names;
}

}  // namespace platform
