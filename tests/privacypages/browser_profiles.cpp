#include "privacypages/browser_profiles.h"

#include <cstdlib>
#include <fstream>

#include "privacy/privacy_fixture.h"

namespace privacypagestest {

namespace fs = std::filesystem;

fs::path buildChromeProfile(const fs::path& home) {
  // Where Google Chrome keeps it: below $XDG_CONFIG_HOME when the test set
  // that inside its temporary folder (the walk does). One inherited from the
  // environment is dropped, so neither this fixture nor the scan reaches the
  // real configuration folder.
  const fs::path temporary = home.parent_path().parent_path();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const bool ours = xdg && xdg[0] == '/' && !fs::path(xdg).lexically_relative(temporary).string().starts_with("..");
  if (xdg && !ours) ::unsetenv("XDG_CONFIG_HOME");
  const fs::path config = ours ? fs::path(xdg) : home / ".config";
  const fs::path profile = config / "google-chrome/Default";
  privacytest::createStore(profile / "History", privacytest::schema("chrome-history.sql"),
                           "insert into urls(id, url, title, last_visit_time) values"
                           " (1, 'https://a.example/', 'A', 13300000000000000),"
                           " (2, 'https://search.example/?q=cats', 'cats - Search', 13300000001000000);"
                           "insert into visits(id, url, visit_time) values (10, 1, 13300000000000000),"
                           " (11, 1, 13300000001000000), (12, 2, 13300000002000000);"
                           "insert into keyword_search_terms values (2, 2, 'cats', 'cats');");
  std::string cookies;
  for (const char* host : {"a.example", "b.example"})
    cookies += std::string("insert into cookies values (13300000000000000, '") + host +
               "', '', 'sid', 'SECRET', x'00', '/', 0, 1, 1, 0, 1, 1, 1, 0, 2, 443, 0, 0, 0);";
  privacytest::createStore(profile / "Cookies", privacytest::schema("chrome-cookies.sql"), cookies);
  return profile;
}

fs::path buildFirefoxProfile(const fs::path& home) {
  const fs::path root = home / ".mozilla/firefox";
  const fs::path profile = root / "abc.default-release";
  fs::create_directories(profile);
  std::ofstream(root / "profiles.ini") << "[Install4F96D1932A9F858E]\nDefault=abc.default-release\n\n"
                                          "[Profile0]\nName=default-release\nIsRelative=1\nPath=abc.default-release\n";
  privacytest::createStore(profile / "places.sqlite", privacytest::schema("firefox-places.sql"),
                           "insert into moz_places(id, url, title, last_visit_date) values"
                           " (1, 'https://a.example/', 'A', 1655526400000000),"
                           " (2, 'https://b.example/', 'B', 1655526500000000);"
                           "insert into moz_historyvisits(id, place_id, visit_date) values"
                           " (100, 1, 1655526400000000), (101, 2, 1655526500000000);");
  privacytest::createStore(profile / "cookies.sqlite", privacytest::schema("firefox-cookies.sql"),
                           "insert into moz_cookies(id, name, value, host, path, creationTime) values"
                           " (40, 'sid', 'SECRET', 'a.example', '/', 1655526400000000),"
                           " (41, 'pref', 'SECRET', 'cook.example', '/', 1655526400000000);");
  return profile;
}

std::string treeDigest(const fs::path& folder) {
  std::string text;
  for (const auto& [path, state] : privacytest::snapshot(folder)) text += path + " " + state + "\n";
  return text;
}

std::string rows(const fs::path& store, const std::string& sql) {
  std::string text;
  for (const auto& row : privacytest::column(store, sql)) text += row + "\n";
  return text;
}

}  // namespace privacypagestest
