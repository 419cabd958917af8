#include "pages/status/system_status_category_dd.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSize>

#include "model/distinct_totals.h"
#include "pages/framework/byte_count_text.h"
#include "pages/status/scan_all_rows.h"
#include "pages/status/system_status_cell_view.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"

namespace pages::status {
namespace {

using settings::L;

}  // namespace

SystemStatusCategoryDD::SystemStatusCategoryDD(const std::vector<model::Category>& cates,
                                               std::function<void(int64_t row)> onSelectRow, QObject* parent)
    : CategoryDD(cates, parent), selectCategoryRow(std::move(onSelectRow)) {}

int64_t SystemStatusCategoryDD::calculate(int64_t moduleIndex) { return model::distinctModuleSize(moduleIndex); }

SystemStatusCellView* SystemStatusCategoryDD::tableView(int row, QWidget* parent) {
  const CategoryRow* category = rowAt(row);
  if (category == nullptr) return nullptr;
  auto* cell = new SystemStatusCellView(parent);
  cell->categoryTitle->setText(L(category->title));
  cell->categoryDescription->setText(L(category->description));
  cell->selectEvent = selectEvent;
  cell->moduleIndex = moduleOfRow(row);
  cell->status = category->state;
  cell->categorySize->setText(QString::fromStdString(cutToUnits(byteCountText(calculate(cell->moduleIndex)))));
  const bool scanning = category->state == 0;
  cell->categoryReviewBtn->setVisible(!scanning);
  cell->progressIndicator->setVisible(scanning);
  cell->categorySize->setVisible(!scanning);
  // A busy QProgressBar spins while its range is 0...0 and stands still
  // with any other range.
  cell->progressIndicator->setRange(0, scanning ? 0 : 1);
  settings::UIUtil::setBtnAttribute(cell->categoryReviewBtn, L("Review"),
                                    settings::UIInfo::nsMyUI("status_review_button_font"));
  settings::UIUtil::setTextAttribute(cell->categorySize, settings::UIInfo::nsMyUI("status_category_size_font"),
                                     Qt::AlignCenter);
  settings::UIUtil::setTextAttribute(cell->categoryDescription, settings::UIInfo::nsMyUI("status_title_font"),
                                     Qt::AlignLeft | Qt::AlignVCenter);
  settings::UIUtil::setTextAttribute(cell->categoryTitle, settings::UIInfo::nsMyUI("category_title_font"));
  return cell;
}

QVariant SystemStatusCategoryDD::data(const QModelIndex& index, int role) const {
  if (rowAt(index.row()) == nullptr) return {};
  // The cell widget draws the row; the view only needs its height.
  if (role == Qt::SizeHintRole) return QSize(0, kRowHeight);
  return {};
}

}  // namespace pages::status
