#pragma once
// The rows of one legend table of the System Status overview: a round
// swatch in the colour of the row's rank, the row's name in the interface
// language (with ":" while no language is set) and its value as "%.2f%".
// The page makes one per table the first time it fills it and keeps it;
// later refreshes hand it new rows with reload() and reload the table.
// Rows are 20 high and cannot be selected. The cell name picks which of
// the page's tables it serves: "StorageCell" (processor), "MemoryCell",
// "ProcessorCell" (disk). Owned by its page; main thread only.
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "metrics/system_status_service.h"

class QTableView;

namespace pages::status {

class SystemStatusTableView : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 20;
  enum Role { ValueRole = Qt::UserRole + 1, SwatchRole };

  SystemStatusTableView(std::vector<metrics::Figure> info, std::string cellName, QObject* parent = nullptr);

  const std::vector<metrics::Figure>& machineInfo() const { return machineInfo_; }
  const std::string& cellName() const { return cellName_; }
  // Replaces the rows; the caller reloads the table.
  void reload(std::vector<metrics::Figure> info);

  // Makes this the table's source of rows and their painter.
  void attach(QTableView* table);
  // Shows the rows stored now.
  void reloadTable();

  // The row's name as the legend shows it.
  static QString rowName(const std::string& name);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<metrics::Figure> machineInfo_;
  std::vector<metrics::Figure> shown_;
  std::string cellName_;
};

// Paints one legend row: swatch, name, value.
class LegendRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace pages::status
