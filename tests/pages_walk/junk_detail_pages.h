#pragma once
// A Junk File Detail pair made only of the framework's parts, for the walk
// (the real detail pages come later): the top page holds the category
// table, the file outline with its Select All box, search field and sort
// pop-up; the bottom page the totals and the Clean button. They fill the
// "Junk File Detail" slot through the page factory's test rows.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/framework/right_bottom_view_controller.h"
#include "pages/framework/right_top_view_controller.h"
#include "pages/framework/sort_popup.h"

namespace pageswalk {

inline constexpr int64_t kJunkFile = 2;

class JunkDetailBottomPage : public pages::RightBottomViewController {
  Q_OBJECT

 public:
  JunkDetailBottomPage();
  void viewWillAppear() override;
  void refreshTotals();
  void clean();
  void cleanDidEnd(const pages::CleanEnd& end) override;

  QLabel* totalSize;
  QLabel* selected;
  QPushButton* reScanBtn;
  QPushButton* cleanBtn;
};

class JunkDetailTopPage : public pages::RightTopViewController {
  Q_OBJECT

 public:
  JunkDetailTopPage();
  void viewWillAppear() override;
  void showCategory(int row);

  pages::CategoryTableView* categoryTable;
  pages::DetailOutlineView* outline;
  QCheckBox* selectAllFiles;
  QLineEdit* search;
  pages::SortPopup* sortPopup;
  pages::CategoryDD categoryDD{{}};
  pages::DetailDD detailDD{{}};
  int64_t categoryRow = 0;

 private:
  void selectionChanged();
};

}  // namespace pageswalk
