#pragma once
// What the button of a Privacy trace row does, decided from the node's URL
// and name:
//   1. a file: URL whose path names an existing file or folder (a link at
//      the end is not followed): reveal that path in the file manager;
//   2. a URL that is an http or https address with a host: open it;
//   3. a name that is such an address: open the name;
//   4. anything else: no button.
// Only file: URLs are looked up on disk, so a web address whose path
// happens to name a local folder ("https://x/home") is opened, never
// revealed; a name or URL that merely begins with "http" ("httpx:",
// "http-cache") gets no button.
//
// LinkRuleCache keeps each row's rule from its first paint until the list
// is reloaded, so painting never touches the disk twice for a row. One per
// list model; GUI thread only.
#include <string>
#include <unordered_map>

#include "model/folder_info.h"

namespace pages {

struct LinkRule {
  bool show = false;
  // 1 reveals `path` in the file manager, 0 opens it as a web address.
  int selectOpenFileKind = 0;
  std::string path;
  bool operator==(const LinkRule&) const = default;
};

LinkRule linkRuleOf(const model::FolderInfo& node);

class LinkRuleCache {
 public:
  // The node's rule, worked out at the first call after a clear().
  const LinkRule& ruleOf(const model::FolderInfo& node);
  // Forgets every rule: the nodes may be gone or changed.
  void clear() { rules_.clear(); }
  size_t size() const { return rules_.size(); }

 private:
  std::unordered_map<const model::FolderInfo*, LinkRule> rules_;
};

}  // namespace pages
