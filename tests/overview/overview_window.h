#pragma once
// The real window, offscreen, for overview page tests: a PageFixture world
// with the application launched (page rows a test sets go in first), the
// module's pages by index, and the usage events written so far.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pages/overview/bottom_overview_page.h"
#include "pages/overview/top_overview_page.h"
#include "pages_support/page_fixture.h"
#include "shell/application.h"
#include "shell/page_factory.h"

namespace shell {
class LeftTableViewController;
class RightSplitController;
}  // namespace shell

namespace overviewtest {

class OverviewWindow : public pagetest::PageFixture {
 protected:
  // `rows` replace the product's page makers for the test.
  explicit OverviewWindow(shell::PageMakerTable rows = {});
  ~OverviewWindow() override;

  shell::LeftTableViewController* sidebar() const;
  shell::RightSplitController* split() const;
  shell::ViewController* page(int half, const std::string& pageName) const;
  pages::TopOverviewPage* top(int64_t moduleIndex) const;
  pages::BottomOverviewPage* bottom(int64_t moduleIndex) const;
  // The page names the two halves show (top, bottom).
  std::pair<std::string, std::string> shownPages() const;
  // Selects the module's row and shows its Overview pair.
  void openOverview(int64_t moduleIndex);
  // (event, title) of the usage events "RE-ViewButtonEvent",
  // "ScanButtonEvent" and "ChangePathEvent" logged so far (the sidebar sends
  // the first too), after waiting until there are at least `atLeast`.
  std::vector<std::pair<std::string, std::string>> events(size_t atLeast = 0) const;
  // (event, title) of the usage events named `names` logged so far, after
  // waiting until there are at least `atLeast`.
  std::vector<std::pair<std::string, std::string>> usageEvents(const std::vector<std::string>& names,
                                                               size_t atLeast = 0) const;
  // The number of those events once the ones on their way are in.
  size_t eventMark() const;

  std::unique_ptr<shell::Application> app_;
};

}  // namespace overviewtest
