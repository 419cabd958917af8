#pragma once
// The real window, offscreen, for the Shredder and Extensions page tests:
// the overview tests' window on the product's pages, with the two result
// pairs by type and the switch to a module's Detail pair.
#include <cstdint>

#include "overview/overview_window.h"

namespace pages {
class ExtensionsBottomDetailController;
class ExtensionsTopDetailController;
class ShredderBottomDetailController;
class ShredderTopDetailController;
}  // namespace pages

namespace toolpagestest {

class ToolWindow : public overviewtest::OverviewWindow {
 protected:
  pages::ShredderTopDetailController* shredderTop() const;
  pages::ShredderBottomDetailController* shredderBar() const;
  pages::ExtensionsTopDetailController* extensionsTop() const;
  pages::ExtensionsBottomDetailController* extensionsBar() const;
  // Selects the module's row (its Overview pair shows).
  void openModule(int64_t moduleIndex) { openOverview(moduleIndex); }
  // Selects the module's row, then shows its Detail pair.
  void openDetail(int64_t moduleIndex);
};

}  // namespace toolpagestest
