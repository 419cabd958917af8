#pragma once
// Where the root helper tool moves an add-on, and so what its row's move
// button does. An item lies aside when its folder's name ends in " Display"
// and is longer than that (a folder named just " Display" is an ordinary
// folder): a move takes it back into the sibling folder without the suffix.
// Any other item goes into the sibling "<folder> Display". The same rule as
// the helper's, on decoded plain paths. Any thread; plain C++.
#include <optional>
#include <string>

namespace pages {

bool liesInDisplayFolder(const std::string& path);
// The plain path the item will have after a move; nothing for a path with
// no folder to move beside ("/x", "", a relative path).
std::optional<std::string> moveTarget(const std::string& path);

}  // namespace pages
