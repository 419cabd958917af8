#pragma once
// The real window, offscreen, for the Shredder and Extensions page tests: a
// PageFixture world with the application launched on the product's pages,
// the two result pairs by type, and the module switches a user makes.
#include <memory>
#include <string>
#include <utility>

#include "pages_support/page_fixture.h"
#include "shell/application.h"

namespace shell {
class LeftTableViewController;
class RightSplitController;
class ViewController;
}  // namespace shell

namespace pages {
class ExtensionsBottomDetailController;
class ExtensionsTopDetailController;
class ShredderBottomDetailController;
class ShredderTopDetailController;
}  // namespace pages

namespace toolpagestest {

class ToolWindow : public pagetest::PageFixture {
 protected:
  ToolWindow();
  ~ToolWindow() override;

  shell::LeftTableViewController* sidebar() const;
  shell::RightSplitController* split() const;
  shell::ViewController* page(int half, const std::string& pageName) const;
  pages::ShredderTopDetailController* shredderTop() const;
  pages::ShredderBottomDetailController* shredderBar() const;
  pages::ExtensionsTopDetailController* extensionsTop() const;
  pages::ExtensionsBottomDetailController* extensionsBar() const;
  // The page names the two halves show (top, bottom).
  std::pair<std::string, std::string> shownPages() const;
  // Selects the module's row, then shows its Detail pair.
  void openDetail(int64_t moduleIndex);
  // Selects the module's row (its Overview pair shows).
  void openModule(int64_t moduleIndex);

  std::unique_ptr<shell::Application> app_;
};

}  // namespace toolpagestest
