#pragma once
// CheckListView is what the check lists of the pages share (the category
// table of the detail pages, the group table of the Duplicate and Similar
// pages): a single-selection list view over a model painted by one
// CheckCellView. A click on a row's check box emits checkBoxClicked (the
// page applies it; the row is not selected); a selection by the user (mouse
// or keys) first calls userSelectedRow with the row, a selection made in
// code calls nothing. Selected rows are painted in one theme colour.
// Owned by its page's widget tree; the model is the page's. GUI thread only.
#include <QColor>
#include <QListView>

namespace pages {

class CheckListView : public QListView {
  Q_OBJECT

 public:
  // Selects `row` (none when it is not a row) without calling userSelectedRow.
  void selectRowInCode(int row);
  // The row selected now, -1 for none.
  int selectedRow() const;

 signals:
  void checkBoxClicked(int row);

 protected:
  // `selectColorKey`: the theme colour of selected rows.
  CheckListView(const char* selectColorKey, QWidget* parent);

  virtual void userSelectedRow(int row) const = 0;

  void paintEvent(QPaintEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor selectColor_;
};

}  // namespace pages
