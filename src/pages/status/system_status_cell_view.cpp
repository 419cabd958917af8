#include "pages/status/system_status_cell_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pages::status {
namespace {

// The size and the spinner take turns in one column, so the Review buttons
// line up whatever the texts' lengths.
constexpr int kSizeColumn = 96;
constexpr int kButtonWidth = 110;

}  // namespace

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
  progressIndicator->setFixedSize(kSizeColumn, 10);
  categorySize->setFixedWidth(kSizeColumn);
  categoryReviewBtn->setFixedWidth(kButtonWidth);
  QSizePolicy keepPlace = categoryReviewBtn->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  categoryReviewBtn->setSizePolicy(keepPlace);
  // One line each: a long description is cut at the row's edge rather than
  // pushing the size and the button out of their columns.
  categoryTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  categoryDescription->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(0);
  texts->addWidget(categoryTitle);
  texts->addWidget(categoryDescription);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 2, 8, 2);
  layout->addLayout(texts, 1);
  layout->addWidget(categorySize);
  layout->addWidget(progressIndicator);
  layout->addWidget(categoryReviewBtn);
  connect(categoryReviewBtn, &QPushButton::clicked, this, [this] { converToNewView(); });
}

void SystemStatusCellView::converToNewView() {
  if (selectEvent) selectEvent(moduleIndex);
}

}  // namespace pages::status
