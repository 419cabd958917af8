#pragma once
// The Shredder's list of picked entries: a list view over a ShredListModel
// painted by one delegate (no widget per row). Each row shows the entry's
// icon, its last component and its whole path; while the pointer is over a
// row, its reveal button shows, and a click on it shows the entry in the
// file manager (the "ERROR" alert when that fails). Selected rows are
// painted in the theme's "main_category_select_color". Owned by its page's
// widget tree; GUI thread only.
#include <QListView>
#include <QPersistentModelIndex>

namespace pages {

class ShredListModel;

class ShredTableView : public QListView {
  Q_OBJECT

 public:
  explicit ShredTableView(QWidget* parent = nullptr);

  void setShredListModel(ShredListModel* model);
  ShredListModel* shredListModel() const;

  // Where each part of a row lies.
  struct Layout {
    QRect image, title, description, reveal;
  };
  static Layout layoutOf(const QRect& row);

  const QPersistentModelIndex& hoveredRow() const { return hovered_; }
  // Selects the row alone and scrolls it into view (nothing without rows).
  void selectRowInCode(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void hover(const QModelIndex& index);

  QPersistentModelIndex hovered_;
  QColor selectColor_;
};

}  // namespace pages
