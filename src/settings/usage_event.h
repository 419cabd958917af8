#pragma once
// UsageEvent holds the ten usage-event names and builds each event's title
// from a module's catalogue title, a category title or a language name and a
// fixed suffix ("Junk File Scan Button"). Never instantiated.
//
// The module builders read AppModuleService::appModules(), so call them on
// the main queue, then hand the title to UsageReporter::report. A module or
// category index outside the catalogue gives the first part "None".
#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

class UsageEvent {
 public:
  UsageEvent() = delete;

  static constexpr std::string_view menuButton = "MenuButtonEvent";
  static constexpr std::string_view scanButton = "ScanButtonEvent";
  static constexpr std::string_view reviewButton = "RE-ViewButtonEvent";
  static constexpr std::string_view rescanButton = "RE-ScanButtonEvent";
  static constexpr std::string_view backButton = "BackButtonEvent";
  static constexpr std::string_view cleanButton = "CleanButtonEvent";
  static constexpr std::string_view categoryButton = "CategoryButtonEvent";
  static constexpr std::string_view changePathButton = "ChangePathEvent";
  static constexpr std::string_view languageButton = "LanguageEvent";
  static constexpr std::string_view searchButton = "SearchEvent";

  static std::string getMenuButtonName(int64_t module);
  static std::string getCleanButtonName(int64_t module);
  static std::string getBackButtonName(int64_t module);
  static std::string getScanButtonName(int64_t module);
  static std::string getReScanButtonName(int64_t module);
  static std::string getReviewButtonName(int64_t module);
  static std::string getChangePathButtonName(int64_t module);
  static std::string getSearchButtonName(int64_t module);
  // The category's title; "None" when the module has no category list.
  static std::string getCategoryScanButtonName(int64_t module, int64_t cateIndex);
  // Deliberately the change-path suffix: "Deutsch ChangePath Button".
  static std::string getLanguageButtonName(std::string_view language);
};

// Sends usage events to the analytics service. Never instantiated.
class UsageReporter {
 public:
  UsageReporter() = delete;

  // Returns at once; a global-queue work item builds the attributes "model",
  // "version", "email" ("None") and "title" and hands the event on. Two
  // reports may arrive in either order.
  static void report(std::string_view name, std::string_view title);
};

}  // namespace settings
