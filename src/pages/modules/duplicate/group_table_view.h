#pragma once
// The group table of a result page: a list view over a GroupDD painted by
// one GroupCellView. A click on a row's check box emits checkBoxClicked
// (the page decides; the row is not selected); a selection by the user
// (mouse or keys) first calls selectGroupRow with the row, a selection made
// in code calls nothing. Selected rows are painted in the theme's
// "main_category_select_color". Owned by its page's widget tree; the model
// is the page's. GUI thread only.
#include <functional>

#include <QListView>

namespace pages::duplicate {

class GroupDD;

class GroupTableView : public QListView {
  Q_OBJECT

 public:
  explicit GroupTableView(QWidget* parent = nullptr);

  void setGroupDD(GroupDD* dd);
  GroupDD* groupDD() const;

  std::function<void(int row)> selectGroupRow;
  void selectRowInCode(int row);
  // The row selected now, -1 for none.
  int selectedRow() const;

 signals:
  void checkBoxClicked(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor selectColor_;
};

}  // namespace pages::duplicate
