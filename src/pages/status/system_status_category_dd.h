#pragma once
// SystemStatusCategoryDD is the model of the scan-all module list: one row
// per category of the System Status module, 50 points high, each drawn by a
// SystemStatusCellView that tableView() fills: title, description, and
// either a spinner (the module is being scanned, state 0) or the size found
// and a Review button. The row fixes the module (kScanAllRowModules); the
// list never searches or sorts, so rows are catalogue positions.
//
// Owned by the scan-all top page for the run; main thread only (it reads
// the catalogue).
#include <cstdint>
#include <functional>
#include <vector>

#include "pages/framework/category_dd.h"

class QWidget;

namespace pages::status {

class SystemStatusCellView;

class SystemStatusCategoryDD : public CategoryDD {
  Q_OBJECT

 public:
  SystemStatusCategoryDD(const std::vector<model::Category>& cates, std::function<void(int64_t row)> onSelectRow,
                         QObject* parent = nullptr);

  // The Review action, handed to every cell.
  std::function<void(int64_t moduleIndex)> selectEvent;
  std::function<void(int64_t row)> selectCategoryRow;

  static constexpr int kRowHeight = 50;
  // A filled cell for the row, owned by `parent`; nullptr past the rows.
  SystemStatusCellView* tableView(int row, QWidget* parent);
  // The bytes the module found, each file once however many of its
  // categories list it.
  static int64_t calculate(int64_t moduleIndex);

  QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace pages::status
