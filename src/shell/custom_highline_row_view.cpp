#include "shell/custom_highline_row_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace shell {

CustomHighlineRowView::CustomHighlineRowView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void CustomHighlineRowView::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void CustomHighlineRowView::setCell(QWidget* cell) {
  if (cell_ != nullptr) {
    layout()->removeWidget(cell_);
    delete cell_;
  }
  cell_ = cell;
  if (cell_ != nullptr) layout()->addWidget(cell_);
}

void CustomHighlineRowView::draw(QPainter& painter, const QRect& rect, bool selected, const QColor& tableSelectColor) {
  if (!selected) return;
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect, tableSelectColor);
  painter.restore();
}

void CustomHighlineRowView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  draw(painter, event->rect(), selected_, tableSelectColor_);
}

}  // namespace shell
