#pragma once
// The rows of the Shredder list: the picked files in pick order, then the
// picked folders in pick order, read from the ShredService selection each
// time they are asked for (the page keeps no copy). reload() after every
// change of the selection. GUI thread only (the selection is main-queue
// state).
#include <QAbstractListModel>
#include <string>

#include "pages/framework/icon_cache.h"

namespace pages {

class ShredListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 69;

  using QAbstractListModel::QAbstractListModel;

  void reload();
  // The plain path of a row; "" outside the rows.
  static std::string pathAt(int row);
  // The row's file-type icon; the bundle's "App_Cache" when none is known.
  QIcon iconAt(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  IconCache icons_;
};

}  // namespace pages
