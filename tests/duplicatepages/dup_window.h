#pragma once
// The real window, offscreen, for the Duplicate and Similar result pages: a
// PageFixture world with the application launched, groups installed in the
// catalogue from a table (files written below the fake home unless asked
// not to), the chart's entry animation off, and the result pages by class.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pages/modules/duplicate/duplicate_bottom_detail_controller.h"
#include "pages/modules/duplicate/duplicate_tab_switch_controller.h"
#include "pages/modules/duplicate/duplicate_top_all_kind_controller.h"
#include "pages/modules/duplicate/duplicate_top_detail_controller.h"
#include "pages/modules/duplicate/duplicate_top_kind_controller.h"
#include "pages/modules/duplicate/group_dd.h"
#include "pages/modules/duplicate/similar_bottom_detail_controller.h"
#include "pages/modules/duplicate/similar_top_detail_controller.h"
#include "pages_support/page_fixture.h"
#include "shell/application.h"

class QMainWindow;

namespace pages {
class BottomOverviewPage;
class TopOverviewPage;
}  // namespace pages

namespace shell {
class LeftTableViewController;
class RightSplitController;
}  // namespace shell

namespace duptest {

struct CopyShape {
  std::string name;
  int64_t size = 10;
  int64_t checked = 0;
  bool onDisk = true;
};
struct GroupShape {
  std::string title;
  std::string type = "public.jpeg";
  std::vector<CopyShape> copies;
};

class DupWindow : public pagetest::PageFixture {
 protected:
  DupWindow();
  ~DupWindow() override;

  // The module's categories become the groups (finder = position); copies
  // lie in <home>/g<group>/<name>, with `size` bytes.
  void installGroups(int64_t moduleIndex, const std::vector<GroupShape>& groups);
  std::vector<model::Category>& groups(int64_t moduleIndex) const;
  // Shows the module's Detail pair, as the sidebar does.
  void openDetail(int64_t moduleIndex);
  void openOverview(int64_t moduleIndex);
  std::string shownTop() const;

  shell::LeftTableViewController* sidebar() const;
  shell::RightSplitController* split() const;
  pages::DuplicateTopDetailController* dupTop() const;
  pages::DuplicateTopKindController* kinds() const;
  pages::DuplicateBottomDetailController* dupBar() const;
  pages::SimilarTopDetailController* simTop() const;
  pages::SimilarBottomDetailController* simBar() const;
  pages::TopOverviewPage* overviewTop(int64_t moduleIndex) const;
  pages::BottomOverviewPage* overviewBottom(int64_t moduleIndex) const;
  QMainWindow* window() const;
  // Presses kind button i (0 All ... 5 Other) as a click does.
  void pressKind(size_t i);
  // Runs the module's own scan from its overview, as its Scan button does,
  // up to its Detail pages.
  void scanFromOverview(int64_t moduleIndex);

  // Every copy's mark of the module, in catalogue order.
  std::vector<int64_t> marks(int64_t moduleIndex) const;

  std::unique_ptr<shell::Application> app_;
};

}  // namespace duptest
