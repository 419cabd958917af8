#pragma once
// The real window, offscreen, for the detail page tests: the overview tests'
// window (a PageFixture world with the application launched) with the four
// modules' detail pages by index, and a clean that the test ends by hand
// (FakeClean).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cleaning/clean_protocol.h"
#include "overview/overview_window.h"
#include "pages/modules/detail/detail_pages.h"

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

class DetailWindow : public overviewtest::OverviewWindow {
 protected:
  pages::DetailTopPage* topDetail(int64_t moduleIndex) const;
  pages::DetailBottomPage* bottomDetail(int64_t moduleIndex) const;
  // Selects the module's row and shows its Detail pair.
  void openDetail(int64_t moduleIndex);
  // (event, title) of the usage events named `name` logged so far, after
  // waiting until there are at least `atLeast`.
  std::vector<std::pair<std::string, std::string>> events(const std::string& name, size_t atLeast = 0) const {
    return usageEvents({name}, atLeast);
  }
};

}  // namespace detailtest
