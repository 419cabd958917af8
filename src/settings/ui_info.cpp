/*
 * Reads the edition's theme into style records and answers lookups by key. currentTable() finds
 * the resource and has the cache call load() when its path is new; load() passes the entries to
 * recordFor(), where words in the key decide which fields are read. Lookups return copies, so a
 * caller may change a record freely.
 */
#include "settings/ui_info.h"

#include <iostream>
#include <mutex>
#include <optional>
#include <set>

#include "model/app_module_service.h"
#include "platform/resources/bundle.h"
#include "settings/resource_table_cache.h"

namespace settings {
namespace {

// Themes may write whole numbers as reals and the other way round.
std::optional<double> number(const platform::plist::Dictionary& style, std::string_view key) {
  if (auto i = style.integer(key)) return static_cast<double>(*i);
  if (auto r = style.real(key)) return *r;
  return std::nullopt;
}

// The match is case-sensitive and finds the word anywhere in the key.
bool contains(std::string_view key, std::string_view word) { return key.find(word) != std::string_view::npos; }

// Pages ask for styles again and again, so the keys already reported are remembered for the run.
// The mutex is needed because lookups may come from several threads.
void reportMissingOnce(std::string_view key) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> reported;
  std::lock_guard lock(mutex);
  if (reported.emplace(key).second) std::cerr << "Theme key missing: " << key << std::endl;
}

std::string themeName() { return model::AppModuleService::fileName() + "UI"; }

UIInfo::Table load(const std::string& path) {
  UIInfo::Table table;
  auto root = path.empty() ? std::nullopt : platform::plist::readFile(path);
  const platform::plist::Dictionary* entries = root ? root->dictionary() : nullptr;
  // The empty table returned here is cached like a good one, so lookups then give default records
  // until the path changes.
  if (entries == nullptr) {
    std::cerr << "Theme table " << themeName() << ".plist is missing or not a dictionary" << std::endl;
    return table;
  }
  for (const auto& [key, value] : *entries) {
    // A style that is not a dictionary is left out, so its key reads as missing.
    if (const platform::plist::Dictionary* style = value.dictionary())
      table.emplace(key, UIInfo::recordFor(key, *style));
  }
  return table;
}

std::shared_ptr<const UIInfo::Table> currentTable() {
  static ResourceTableCache<UIInfo::Table> cache;
  return cache.get(platform::Bundle::main().pathForResource(themeName(), "plist"), load);
}

}  // namespace

// The three tests are independent. A key such as "button_font" reads colour, font and background,
// while "title_color" reads the colour alone and keeps MyUI's defaults for the rest, including a
// background alpha of 0.
MyUI UIInfo::recordFor(std::string_view key, const platform::plist::Dictionary& style) {
  MyUI r;
  if (contains(key, "color") || contains(key, "font")) {
    r.red = number(style, "red").value_or(0);
    r.green = number(style, "green").value_or(0);
    r.blue = number(style, "blue").value_or(0);
    // A style without "alpha" is opaque; falling back to 0 as the other components do would make
    // its text invisible.
    r.alpha = number(style, "alpha").value_or(1.0);
  }
  if (contains(key, "font")) {
    const std::string* name = style.string("name");
    // A font entry without a name gets "Times-Roman", whereas a key without "font" keeps the
    // "Arial" of MyUI.
    r.name = name != nullptr ? *name : "Times-Roman";
    r.size = number(style, "size").value_or(12.0);
    // A real weight loses its fraction, so 12.7 becomes 12.
    r.weight = static_cast<int64_t>(number(style, "weight").value_or(12));
  }
  if (contains(key, "button")) {
    r.bred = number(style, "bred").value_or(0);
    r.bgreen = number(style, "bgreen").value_or(0);
    r.bblue = number(style, "bblue").value_or(0);
    r.balpha = number(style, "balpha").value_or(0.0);
  }
  return r;
}

UIInfo::Table UIInfo::AllUIs() { return *currentTable(); }

MyUI UIInfo::nsMyUI(std::string_view key) {
  // Holding the pointer keeps the table, and so the iterator, alive until the record is copied,
  // even if another thread makes the cache load a new one.
  auto table = currentTable();
  auto it = table->find(key);
  if (it == table->end()) {
    reportMissingOnce(key);
    return MyUI();
  }
  return it->second;
}

platform::Color UIInfo::nsColor(std::string_view key) { return nsMyUI(key).textColor(); }

}  // namespace settings
