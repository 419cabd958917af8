#pragma once
// The page framework's tests on the shared page fixture, with a Junk File
// catalogue entry each test fills with nodes of its own.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "shell/clean_done_hand_over.h"
#include "pages_support/page_fixture.h"
#include "platform/resources/bundle.h"
#include "shell/right_split_controller.h"
#include "shell/tab_switch_controller.h"

namespace pagestest {

inline constexpr int64_t kJunk = 2;

// A file node under /data; `children` make it a folder.
inline model::FolderInfoPtr node(const std::string& name, int64_t size = 1, int64_t checked = 0,
                                 std::vector<model::FolderInfoPtr> children = {}) {
  auto n = model::FolderInfo::make({.name = name, .size = size, .url = platform::Url::fileURLWithPath("/data/" + name)});
  n->checked = checked;
  n->children = std::move(children);
  for (size_t i = 0; i < n->children.size(); ++i) n->children[i]->findex = static_cast<int64_t>(i);
  if (!n->children.empty()) n->isFolder = true;
  return n;
}

// A category of `files` (numbered in order), its state from them.
inline model::Category category(const std::string& title, std::vector<model::FolderInfoPtr> files, int64_t size = 0) {
  model::Category c;
  c.title = title;
  c.size = size;
  for (size_t i = 0; i < files.size(); ++i) files[i]->findex = static_cast<int64_t>(i);
  c.files = std::move(files);
  c.state = model::AppModuleService::calculateParentState(c.files);
  return c;
}

class PagesTest : public pagetest::PageFixture {
 protected:
  // Junk File's categories replaced by `categories`.
  static std::vector<model::Category>& setJunk(std::vector<model::Category> categories) {
    auto& module = model::AppModuleService::appModules()[kJunk];
    module.categories = std::move(categories);
    return *module.categories;
  }
  static std::vector<model::Category>& junk() { return *model::AppModuleService::appModules()[kJunk].categories; }
};

}  // namespace pagestest
