#include "pages/status/system_status_table_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include "model/language_bundle.h"
#include "pages/framework/cell_painting.h"
#include "pages/status/chart_rows.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"

namespace pages::status {

using settings::L;

SystemStatusTableView::SystemStatusTableView(std::vector<metrics::Figure> info, std::string cellName, QObject* parent)
    : QAbstractListModel(parent), machineInfo_(std::move(info)), shown_(machineInfo_), cellName_(std::move(cellName)) {}

void SystemStatusTableView::reload(std::vector<metrics::Figure> info) { machineInfo_ = std::move(info); }

void SystemStatusTableView::reloadTable() {
  beginResetModel();
  shown_ = machineInfo_;
  endResetModel();
}

void SystemStatusTableView::attach(QTableView* table) {
  table->setModel(this);
  if (!qobject_cast<LegendRowDelegate*>(table->itemDelegate())) table->setItemDelegate(new LegendRowDelegate(table));
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::NoFocus);
  table->setShowGrid(false);
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(kRowHeight);
  table->verticalHeader()->setMinimumSectionSize(kRowHeight);
  table->setFrameShape(QFrame::NoFrame);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString SystemStatusTableView::rowName(const std::string& name) {
  if (!model::LanguageBundle::get()) return QString::fromStdString(name + ":");
  return L(name);
}

int SystemStatusTableView::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant SystemStatusTableView::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= shown_.size()) return {};
  const auto& row = shown_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return rowName(row.name);
    case ValueRole: return QString::fromStdString(percentText(row.size));
    case SwatchRole: return settings::UIUtil::themeColor(chartColorKey(index.row() + 1));
    case Qt::SizeHintRole: return QSize(0, kRowHeight);
    default: return {};
  }
}

Qt::ItemFlags SystemStatusTableView::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void LegendRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect row = option.rect;
  const int swatch = 10;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(index.data(SystemStatusTableView::SwatchRole).value<QColor>());
  painter->drawEllipse(QRect(row.left() + 4, row.center().y() - swatch / 2, swatch, swatch));
  painter->setPen(option.palette.color(QPalette::WindowText));
  const QFont font = settings::ChartFonts::barChartLegendSizeTextFont();
  painter->setFont(font);
  const QString value = index.data(SystemStatusTableView::ValueRole).toString();
  const int valueWidth = painter->fontMetrics().horizontalAdvance(value) + 4;
  const QRect nameRect(row.left() + 20, row.top(), std::max(0, row.width() - 24 - valueWidth), row.height());
  painter->drawText(QRect(row.right() - valueWidth, row.top(), valueWidth, row.height()),
                    Qt::AlignRight | Qt::AlignVCenter, value);
  // A long name (another language) is written smaller before it is cut.
  drawFittedLine(*painter, nameRect, index.data().toString(), {font, option.palette.color(QPalette::WindowText)}, 0.75);
  painter->restore();
}

QSize LegendRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {120, SystemStatusTableView::kRowHeight};
}

}  // namespace pages::status
