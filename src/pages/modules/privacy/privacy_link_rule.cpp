#include "pages/modules/privacy/privacy_link_rule.h"

#include <sys/stat.h>

#include "platform/gui/workspace.h"

namespace pages {
namespace {

bool existsWithoutFollowing(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

LinkRule linkRuleOf(const model::FolderInfo& node) {
  if (node.url.isFileURL()) {
    std::string path = node.url.path();
    if (existsWithoutFollowing(path)) return {true, 1, std::move(path)};
  }
  const std::string& address = node.url.absoluteString();
  if (platform::gui::isWebLink(address)) return {true, 0, address};
  if (platform::gui::isWebLink(node.name)) return {true, 0, node.name};
  return {};
}

const LinkRule& LinkRuleCache::ruleOf(const model::FolderInfo& node) {
  auto it = rules_.find(&node);
  if (it == rules_.end()) it = rules_.emplace(&node, linkRuleOf(node)).first;
  return it->second;
}

}  // namespace pages
