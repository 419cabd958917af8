#pragma once
// Small Google Chrome and Firefox profiles below a fake home, written with
// the browsers' real table layouts (tests/fixtures/browser-schemas), for the
// Privacy pages' tests and walk: a few visits, a search term and cookies in
// Chrome; visits and cookies (one of them "cook.example") in Firefox.
#include <filesystem>
#include <string>

namespace privacypagestest {

// google-chrome/Default in $XDG_CONFIG_HOME, or ~/.config: History (2 addresses, 3 visits, the
// search term "cats"), Cookies (a.example, b.example).
std::filesystem::path buildChromeProfile(const std::filesystem::path& home);
// ~/.mozilla/firefox with profiles.ini and one profile: places.sqlite (2
// addresses, 2 visits), cookies.sqlite (a.example, cook.example).
std::filesystem::path buildFirefoxProfile(const std::filesystem::path& home);

// Every file below `folder`, with its size and digest, as one text: equal
// texts mean nothing below changed.
std::string treeDigest(const std::filesystem::path& folder);

// The first column of every row the query gives, one per line.
std::string rows(const std::filesystem::path& store, const std::string& sql);

}  // namespace privacypagestest
