#include "pages/modules/duplicate/duplicate_and_similar_controller.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"
#include "pages/framework/dialogs.h"
#include "pages/modules/duplicate/duplicate_page_logic.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/widget_style.h"

namespace pages {
namespace {

using settings::L;

}  // namespace

DuplicateAndSimilarController::DuplicateAndSimilarController(QWidget* parent)
    : QWidget(parent),
      duplicateTitle_(new QLabel(this)),
      similarTitle_(new QLabel(this)),
      similarDescription_(new QLabel(this)),
      duplicateDescriptioon_(new QLabel(this)),
      duplicateText_(new QLineEdit(this)),
      bottomView_(new QWidget(this)),
      sortBtn_(new QPushButton(this)),
      saveBtn_(new QPushButton(bottomView_)),
      menu_(new QMenu(this)) {
  setObjectName("DuplicateAndSimilarController");
  for (int64_t value = duplicate::kFirstThreshold; value <= duplicate::kLastThreshold; ++value) {
    QAction* item = menu_->addAction(QString::number(value));
    item->setCheckable(true);
    item->setData(QVariant::fromValue<qlonglong>(value));
    connect(item, &QAction::triggered, this, [this, item] { similarThresholdAction(item); });
  }
  sortBtn_->setMenu(menu_);
  for (QLabel* text : {duplicateDescriptioon_, similarDescription_}) text->setWordWrap(true);
  QFont heading = duplicateTitle_->font();
  heading.setBold(true);
  duplicateTitle_->setFont(heading);
  similarTitle_->setFont(heading);

  setMinimumWidth(440);
  bottomView_->setMinimumHeight(48);
  saveBtn_->setMinimumWidth(96);
  auto* bottom = new QHBoxLayout(bottomView_);
  bottom->setContentsMargins(12, 8, 12, 8);
  bottom->addStretch(1);
  bottom->addWidget(saveBtn_);
  connect(saveBtn_, &QPushButton::clicked, this, [this] { saveAction(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(duplicateTitle_);
  layout->addWidget(duplicateDescriptioon_);
  layout->addWidget(duplicateText_);
  layout->addSpacing(12);
  layout->addWidget(similarTitle_);
  layout->addWidget(similarDescription_);
  layout->addWidget(sortBtn_, 0, Qt::AlignLeft);
  layout->addWidget(bottomView_);
}

void DuplicateAndSimilarController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  viewWillAppear();
}

QAction* DuplicateAndSimilarController::thresholdItem(int64_t value) const {
  for (QAction* item : menu_->actions())
    if (item->data().toLongLong() == value) return item;
  return nullptr;
}

void DuplicateAndSimilarController::titleChooser(const QString& value) {
  sortBtn_->setText(L("Threshold") + ":" + value);
}

void DuplicateAndSimilarController::viewWillAppear() {
  const int64_t threshold = duplicates::SimilarService::threshold();
  for (QAction* item : menu_->actions())
    if (item->data().toLongLong() == threshold) item->setChecked(true);
  shell::setBackgroundColor(this, settings::UIUtil::themeColor("firstLoginModule_main_view_color"));
  shell::setBackgroundColor(bottomView_, settings::UIUtil::themeColor("firstLoginModule_top_view_color"));
  retranslate();
  duplicateText_->setText(QString::number(duplicates::DuplicateService::size()));
}

void DuplicateAndSimilarController::retranslate() {
  for (QAction* item : menu_->actions())
    item->setText(L(item->data().toString().toStdString()));
  titleChooser(QString::number(duplicates::SimilarService::threshold()));
  duplicateTitle_->setText(L("Duplicate Configure"));
  similarTitle_->setText(L("Similar Configure"));
  duplicateDescriptioon_->setText(L("File in kb smaller than the below value will be automatically skipped."));
  similarDescription_->setText(
      L("The default value is 3,the large the value,the more similar images will be found."));
  saveBtn_->setText(L("Save"));
  fitDescriptions();
}

void DuplicateAndSimilarController::fitDescriptions() {
  for (QLabel* text : {duplicateDescriptioon_, similarDescription_})
    text->setMinimumHeight(text->heightForWidth(std::max(text->width(), minimumWidth() - 24)));
}

void DuplicateAndSimilarController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitDescriptions();
}

void DuplicateAndSimilarController::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void DuplicateAndSimilarController::similarThresholdAction(QAction* sender) {
  if (sender == nullptr) return;
  for (QAction* item : menu_->actions()) item->setChecked(false);
  sender->setChecked(true);
  // The value is the item's data, never its (translated) title.
  duplicates::SimilarService::setThreshold(sender->data().toLongLong());
  titleChooser(sender->data().toString());
}

void DuplicateAndSimilarController::saveAction() {
  const auto size = duplicate::parseMinimumSize(duplicateText_->text().toStdString());
  if (!size) {
    Dialogs::current().runModal(this, DialogText{L("ERROR"), L("The number entered can only be an integer"),
                                                 {L("OK")}, {}});
    return;
  }
  duplicates::DuplicateService::setSize(*size);
  // Closing the Configure window ends its modal run; other auxiliary windows
  // go with it, the main window stays.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && !window->objectName().contains(QStringLiteral("mainWindow"))) window->close();
}

}  // namespace pages
