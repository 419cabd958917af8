#pragma once
// The rows of the Shredder list: the picked files in pick order, then the
// picked folders in pick order, read from the ShredService selection each
// time they are asked for (the page keeps no copy). reload() after every
// change of the selection. GUI thread only (the selection is main-queue
// state).
#include <QAbstractListModel>
#include <QIcon>
#include <string>

namespace pages {

class ShredListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 69;

  using QAbstractListModel::QAbstractListModel;

  void reload();
  // The plain path of a row; "" outside the rows.
  static std::string pathAt(int row);
  // The row's icon: a folder's, or the file's MIME type's (never null).
  static QIcon iconAt(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace pages
