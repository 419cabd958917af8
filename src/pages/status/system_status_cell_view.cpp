#include "pages/status/system_status_cell_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace pages::status {

SystemStatusCellView::SystemStatusCellView(QWidget* parent)
    : QWidget(parent),
      categoryReviewBtn(new QPushButton(this)),
      categoryTitle(new QLabel(this)),
      categoryDescription(new QLabel(this)),
      categorySize(new QLabel(this)),
      progressIndicator(new QProgressBar(this)) {
  setObjectName("systemStatusCell");
  progressIndicator->setRange(0, 0);
  progressIndicator->setTextVisible(false);
  categoryDescription->setWordWrap(true);
  auto* layout = new QGridLayout(this);
  layout->addWidget(categoryTitle, 0, 0);
  layout->addWidget(categorySize, 0, 1);
  layout->addWidget(categoryReviewBtn, 0, 2, 2, 1);
  layout->addWidget(categoryDescription, 1, 0);
  layout->addWidget(progressIndicator, 1, 1);
  connect(categoryReviewBtn, &QPushButton::clicked, this, [this] { converToNewView(); });
}

void SystemStatusCellView::converToNewView() {
  if (selectEvent) selectEvent(moduleIndex);
}

}  // namespace pages::status
