#pragma once
// The file outline of a detail page: a tree view over a DetailDD painted by
// one DetailCellView. It turns clicks into the page's calls: a click on a
// row's check box emits checkBoxClicked (the row is not selected), a click
// on the reveal button of the row under the pointer reveals the file, and a
// selection by the user (mouse or keys) first tells the model's
// selectDetailEvent; selections made in code tell nobody. Selected rows are
// painted in the theme's "main_table_select_color".
//
// Owned by its page's widget tree; the model and the delegate are set by
// the page (setDetailDD) and owned by the page. GUI thread only.
#include <QTreeView>

namespace pages {

class DetailCellView;
class DetailDD;

class DetailOutlineView : public QTreeView {
  Q_OBJECT

 public:
  explicit DetailOutlineView(QWidget* parent = nullptr);

  void setDetailDD(DetailDD* dd);
  DetailDD* detailDD() const;
  // Replaces the cell painter (the Privacy list's); the view owns it.
  void setCellView(DetailCellView* cell);
  DetailCellView* cellView() const { return cell_; }

  // Selects the row alone, asking nobody.
  void selectRowInCode(const QModelIndex& index);

 signals:
  void checkBoxClicked(const QModelIndex& index);

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& options, const QModelIndex& index) const override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void hover(const QModelIndex& index);

  DetailCellView* cell_ = nullptr;
  QColor selectColor_;
};

}  // namespace pages
