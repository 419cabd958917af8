#pragma once
// Whether a picked path lies inside the user's home folder, and the text of
// the refusal when it does not. The test works on the file system, not on
// the string: the folder holding the item is resolved (links in it are the
// user's own), the item itself must exist and must not be a link (shredding
// goes through no link), and the
// result must lie strictly below the resolved home folder, whole components
// compared ("/home/u" never holds "/home/u2/x"; "~/../x/y" and the home
// folder itself fail). Any thread; plain C++.
#include <optional>
#include <string>

namespace pages {

// The path as it is kept in the selection (its folder resolved), or nothing
// when it fails the test.
std::optional<std::string> pathInsideHome(const std::string& path, const std::string& home);

// Whether a pick that failed the test is itself a link inside the home
// folder: it is refused for being a link, not for where it is.
bool isLinkInsideHome(const std::string& path, const std::string& home);

// "You can only select files or directories in '<home>'" (translated; the
// German wording is one sentence with the folder inside).
std::string outsideHomeText(const std::string& home);
// "'<path>' is a link; pick the file it points to" (translated).
std::string linkText(const std::string& path);

}  // namespace pages
