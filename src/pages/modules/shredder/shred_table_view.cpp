#include "pages/modules/shredder/shred_table_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "pages/framework/cell_painting.h"
#include "shell/custom_highline_row_view.h"
#include "pages/framework/detail_cell_view.h"
#include "pages/modules/shredder/shred_list_model.h"
#include "settings/ui_info.h"
#include "settings/widgets/ui_util.h"
#include "shell/bundle_image.h"

namespace pages {
namespace {

// Paints one row: icon, last component, whole path, and the reveal button
// on the hovered row.
class ShredCellView final : public QStyledItemDelegate {
 public:
  explicit ShredCellView(ShredTableView* view)
      : QStyledItemDelegate(view), view_(view), text_(textStyle(settings::UIInfo::nsMyUI("category_title_font"))) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ShredListModel* model = view_->shredListModel();
    if (model == nullptr || !index.isValid()) return;
    const std::string path = ShredListModel::pathAt(index.row());
    const auto l = ShredTableView::layoutOf(option.rect);
    painter->save();
    model->iconAt(index.row()).paint(painter, l.image);
    const auto slash = path.rfind('/');
    drawLine(*painter, l.title, QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)),
             text_);
    drawLine(*painter, l.description, QString::fromStdString(path), text_);
    if (view_->hoveredRow() == index) painter->drawPixmap(l.reveal, shell::bundleImage("SearchButtonIconActive"));
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), ShredListModel::kRowHeight};
  }

 private:
  ShredTableView* view_;
  TextStyle text_;
};

}  // namespace

ShredTableView::ShredTableView(QWidget* parent) : QListView(parent) {
  setMouseTracking(true);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  selectColor_ = settings::UIUtil::themeColor("main_category_select_color");
  setItemDelegate(new ShredCellView(this));
}

void ShredTableView::setShredListModel(ShredListModel* model) { setModel(model); }

ShredListModel* ShredTableView::shredListModel() const { return qobject_cast<ShredListModel*>(model()); }

ShredTableView::Layout ShredTableView::layoutOf(const QRect& row) {
  const int mid = row.top() + row.height() / 2;
  Layout l;
  l.image = QRect(row.left() + 12, mid - 20, 40, 40);
  l.reveal = QRect(row.right() - 36, mid - 12, 24, 24);
  const int textLeft = l.image.right() + 12;
  const int textWidth = std::max(0, l.reveal.left() - 12 - textLeft);
  l.title = QRect(textLeft, row.top() + 10, textWidth, 22);
  l.description = QRect(textLeft, row.top() + 36, textWidth, 22);
  return l;
}

void ShredTableView::selectRowInCode(int row) {
  if (model() == nullptr || selectionModel() == nullptr || row < 0 || row >= model()->rowCount()) return;
  const QModelIndex index = model()->index(row, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
}

void ShredTableView::paintEvent(QPaintEvent* event) {
  // The selected rows' colour goes under the cells.
  if (model() != nullptr && selectionModel() != nullptr) {
    QPainter painter(viewport());
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
      QRect row = visualRect(index);
      row.setLeft(0);
      row.setRight(viewport()->width());
      shell::CustomHighlineRowView::draw(painter, row, true, selectColor_);
    }
  }
  QListView::paintEvent(event);
}

void ShredTableView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() && index == hovered_ &&
      layoutOf(visualRect(index)).reveal.contains(event->position().toPoint())) {
    event->accept();
    revealOrAlert(ShredListModel::pathAt(index.row()), this);
    return;
  }
  QListView::mousePressEvent(event);
}

void ShredTableView::mouseMoveEvent(QMouseEvent* event) {
  hover(indexAt(event->position().toPoint()));
  QListView::mouseMoveEvent(event);
}

void ShredTableView::leaveEvent(QEvent* event) {
  hover({});
  QListView::leaveEvent(event);
}

void ShredTableView::hover(const QModelIndex& index) {
  if (hovered_ == index) return;
  const QModelIndex before = hovered_;
  hovered_ = index;
  if (before.isValid()) viewport()->update(visualRect(before));
  if (index.isValid()) viewport()->update(visualRect(index));
}

}  // namespace pages
