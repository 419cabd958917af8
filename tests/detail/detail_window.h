#pragma once
// The real window, offscreen, for the detail page tests: a PageFixture world
// with the application launched, the four modules' detail pages by index, a
// clean that the test ends by hand (FakeClean) and the usage events written
// so far.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cleaning/clean_protocol.h"
#include "pages/modules/detail/detail_pages.h"
#include "pages_support/page_fixture.h"
#include "shell/application.h"

namespace shell {
class LeftTableViewController;
class RightSplitController;
}  // namespace shell

namespace detailtest {

// Stands in for a module's clean: keeps the receiver the page hands over,
// so the test can end the clean with any result.
struct FakeClean {
  std::shared_ptr<cleaning::CleanProtocol> receiver;
  int starts = 0;
  void attach(pages::DetailBottomPage* page) {
    page->cleanStarter = [this](std::shared_ptr<cleaning::CleanProtocol> r) {
      ++starts;
      receiver = std::move(r);
    };
  }
};

class DetailWindow : public pagetest::PageFixture {
 protected:
  DetailWindow();
  ~DetailWindow() override;

  shell::LeftTableViewController* sidebar() const;
  shell::RightSplitController* split() const;
  pages::DetailTopPage* top(int64_t moduleIndex) const;
  pages::DetailBottomPage* bottom(int64_t moduleIndex) const;
  // The page names the two halves show (top, bottom).
  std::pair<std::string, std::string> shownPages() const;
  // Selects the module's row and shows its Detail pair.
  void openDetail(int64_t moduleIndex);
  // Selects the module's row and shows its Overview pair.
  void openOverview(int64_t moduleIndex);
  // (event, title) of the usage events named `name` logged so far, after
  // waiting until there are at least `atLeast`.
  std::vector<std::pair<std::string, std::string>> events(const std::string& name, size_t atLeast = 0) const;

  std::unique_ptr<shell::Application> app_;
};

}  // namespace detailtest
