#pragma once
// The category table of a detail page: a list view over a CategoryDD painted
// by one CategoryCellView. A click on a row's check box emits
// checkBoxClicked (the page applies it); a selection by the user (mouse or
// keys) first calls selectCategoryRow with the row, selections made in code
// call nothing. Selected rows are painted in the theme's
// "category_select_font" colour. Owned by its page's widget tree; the model
// is the page's. GUI thread only.
#include <functional>

#include <QListView>

namespace pages {

class CategoryCellView;
class CategoryDD;

class CategoryTableView : public QListView {
  Q_OBJECT

 public:
  explicit CategoryTableView(QWidget* parent = nullptr);

  void setCategoryDD(CategoryDD* dd);
  CategoryDD* categoryDD() const;
  void setCellView(CategoryCellView* cell);
  CategoryCellView* cellView() const { return cell_; }

  std::function<void(int row)> selectCategoryRow;
  void selectRowInCode(int row);

 signals:
  void checkBoxClicked(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  CategoryCellView* cell_ = nullptr;
  QColor selectColor_;
};

}  // namespace pages
