#pragma once
// The sidebar: the product name above a one-column list with one row per
// catalogue entry (ten modules and two section headers; a row's index is the
// module index). Clicking a module row switches both halves of the right
// split to the module's Overview or Detail pages, whichever it showed last,
// sliding by whether the new row lies below or above the previous one. Other
// code switches modules through convertToNewView(), and pages read
// currentRow() to know whether their module is on screen.
//
// The storyboard creates the container (LeftTabSwitchController) with the
// list as its only child; both live with the window. The list copies the
// catalogue's entries when it is created (titles and tabs never change).
// An unknown row or module index changes nothing and is logged. Main thread
// only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QTableWidget>

#include "model/catalogue_records.h"
#include "platform/resources/bundle.h"
#include "shell/tab_switch_controller.h"
#include "shell/view_controller.h"

class QFrame;
class QLabel;

namespace shell {

class CustomHighlineRowView;
class RightSplitController;
class RootViewController;

// The cell of one row ("ModuleCell"): its text and a separator line that
// only header rows show.
class LeftTableViewCell : public QWidget {
  Q_OBJECT

 public:
  explicit LeftTableViewCell(QWidget* parent = nullptr);
  QLabel* textLabel() const { return textLabel_; }
  QFrame* HorizontalLine() const { return horizontalLine_; }

 private:
  QLabel* textLabel_;
  QFrame* horizontalLine_;
};

// The module list. Clicks and arrow keys ask shouldSelectRow() before a row
// is selected; typing selects nothing; selections made in code (selectRow)
// ask nobody.
class ModuleTableView : public QTableWidget {
  Q_OBJECT

 public:
  explicit ModuleTableView(QWidget* parent = nullptr);
  std::function<bool(int)> shouldSelectRow;
  // Selects the row alone, asking nobody; works before the list is laid out.
  void selectRowInCode(int row);
  void keyboardSearch(const QString&) override {}

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ask(int row);
};

class LeftTableViewController : public ViewController {
  Q_OBJECT

 public:
  explicit LeftTableViewController(QWidget* parent = nullptr);

  // `languageBundle`: the bundle of the chosen interface language, absent
  // until the sidebar first appears. Held by model::LanguageBundle so that
  // engines translate without the shell.
  static std::optional<platform::Bundle> languageBundle();
  static void setLanguageBundle(std::optional<platform::Bundle> bundle);

  ModuleTableView* moduleView() const { return moduleView_; }
  QAbstractScrollArea* scrollViews() const { return moduleView_; }
  QLabel* brandTitle() const { return brandTitle_; }
  const std::vector<model::Module>& modules() const { return modules_; }
  RootViewController* rootController() const { return rootController_; }
  RightSplitController* rightSplitController() const { return rightSplitController_; }
  bool viewFirstShow() const { return viewFirstShow_; }
  int64_t currentRow() const { return currentRow_; }

  // Shows module `moduleIndex` on its Detail pages (viewStauts 1) or its
  // Overview pages (any other value), selecting its row.
  void convertToNewView(int64_t moduleIndex, int64_t viewStauts = 1);
  // The page name a click on the row opens, or "None".
  std::string rowName(int64_t row) const;
  // True when `toRow` lies below the current row.
  bool lasterViewCompareNewView(int64_t toRow) const { return toRow > currentRow_; }

  // The list's data source and delegate.
  int64_t numberOfRows() const { return static_cast<int64_t>(modules_.size()); }
  static constexpr int kRowHeight = 50;
  LeftTableViewCell* tableViewForRow(int64_t row);
  CustomHighlineRowView* rowViewForRow(int64_t row);
  // A click on the row: switches pages and reports the usage event; false
  // for header rows, which are never selected.
  bool shouldSelectRow(int64_t row);
  // Rebuilds every row's cell from `modules`.
  void reloadData();
  // The cell on screen for the row; nullptr when there is none.
  LeftTableViewCell* cellForRow(int64_t row) const;

  void viewWillAppear() override;

 private:
  void selectRowInCode(int64_t row);
  void syncRowViews();

  ModuleTableView* moduleView_;
  QLabel* brandTitle_;
  std::vector<model::Module> modules_;
  RootViewController* rootController_ = nullptr;
  RightSplitController* rightSplitController_ = nullptr;
  bool viewFirstShow_ = true;
  int64_t currentRow_ = 0;
};

// The container the sidebar sits in: child 0 of the root, with the list as
// its only child.
class LeftTabSwitchController : public TabSwitchController {
  Q_OBJECT

 public:
  using TabSwitchController::TabSwitchController;
};

}  // namespace shell
