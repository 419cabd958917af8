#include "shell/left_table_view_controller.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "model/page_table.h"
#include "settings/widgets/localized_text.h"
#include "shell/custom_highline_row_view.h"
#include "shell/fitted_text.h"
#include "platform/core/log_util.h"
#include "settings/setting_info.h"
#include "settings/switch_language_service.h"
#include "settings/ui_info.h"
#include "settings/usage_event.h"
#include "settings/widgets/ui_util.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"
#include "shell/widget_style.h"

namespace shell {
namespace {

using settings::L;

using settings::UIInfo;
using settings::UIUtil;

QString localizedTitle(const std::string& english) {
  return L(english);
}

}  // namespace

LeftTableViewCell::LeftTableViewCell(QWidget* parent)
    : QWidget(parent), textLabel_(new QLabel(this)), horizontalLine_(new QFrame(this)) {
  setObjectName("ModuleCell");
  horizontalLine_->setFrameShape(QFrame::NoFrame);
  horizontalLine_->setFixedHeight(1);
  setBackgroundColor(horizontalLine_, QColor(255, 255, 255, 48));
  textLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Inside the list the inherited role would be the list's text colour; the
  // theme styles set the window text colour.
  textLabel_->setForegroundRole(QPalette::WindowText);
  // Some languages name a module at length: smaller, but whole.
  fitTextToWidth(textLabel_, 0.65);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 0, 16, 0);
  layout->setSpacing(0);
  layout->addWidget(horizontalLine_);
  layout->addWidget(textLabel_, 1);
}

ModuleTableView::ModuleTableView(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(1);
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(LeftTableViewController::kRowHeight);
  setShowGrid(false);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The row views draw the selection; the table itself draws none.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Highlight, Qt::transparent);
  palette.setColor(QPalette::HighlightedText, Qt::transparent);
  setPalette(palette);
}

QItemSelectionModel::SelectionFlags ModuleTableView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
  // Only selections made in code pass; the user's go through shouldSelectRow.
  if (event == nullptr) return QTableWidget::selectionCommand(index, event);
  return QItemSelectionModel::NoUpdate;
}

void ModuleTableView::selectRowInCode(int row) {
  QModelIndex index = model()->index(row, 0);
  if (!index.isValid()) return;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void ModuleTableView::ask(int row) {
  if (row < 0 || row >= rowCount() || !shouldSelectRow) return;
  if (shouldSelectRow(row)) selectRowInCode(row);
}

void ModuleTableView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) ask(index.row());
}

void ModuleTableView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ModuleTableView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ModuleTableView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void ModuleTableView::keyPressEvent(QKeyEvent* event) {
  const QModelIndexList selected = selectionModel()->selectedRows();
  const int current = selected.isEmpty() ? -1 : selected.first().row();
  switch (event->key()) {
    case Qt::Key_Up:
      ask(current - 1);
      break;
    case Qt::Key_Down:
      ask(current + 1);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

LeftTableViewController::LeftTableViewController(QWidget* parent)
    : ViewController(parent),
      moduleView_(new ModuleTableView(this)),
      brandTitle_(new QLabel(this)),
      modules_(model::AppModuleService::appModules()) {
  auto* brand = new QVBoxLayout();
  brand->setContentsMargins(24, 28, 16, 20);
  brand->addWidget(brandTitle_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(brand);
  layout->addWidget(moduleView_, 1);
  moduleView_->shouldSelectRow = [this](int row) { return shouldSelectRow(row); };
  connect(moduleView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &LeftTableViewController::syncRowViews);
}

std::optional<platform::Bundle> LeftTableViewController::languageBundle() { return model::LanguageBundle::get(); }

void LeftTableViewController::setLanguageBundle(std::optional<platform::Bundle> bundle) {
  model::LanguageBundle::set(std::move(bundle));
}

void LeftTableViewController::viewWillAppear() {
  ViewController::viewWillAppear();
  setLanguageBundle(settings::SwitchLanguageService::getBundle());
  setBackgroundColor(this, UIUtil::themeColor("left_main_view_color"));
  setBackgroundColor(moduleView_->viewport(), UIUtil::themeColor("left_table_main_view_color"));
  brandTitle_->setText(QString::fromStdString(settings::SettingInfo::localizedValueOf("product_name")));
  UIUtil::setTextAttribute(brandTitle_, UIInfo::nsMyUI("logo_text_font"), Qt::AlignLeft);
  if (rootController_ == nullptr) {
    auto* left = parentViewController();
    rootController_ = left ? qobject_cast<RootViewController*>(left->parentViewController()) : nullptr;
  }
  if (rightSplitController_ == nullptr && rootController_ != nullptr) {
    const auto& children = RootViewController::chilrenDict();
    auto it = children.find("RightController");
    rightSplitController_ =
        qobject_cast<RightSplitController*>(rootController_->childViewController(it == children.end() ? 1 : it->second));
  }
  const bool cellsBuilt = moduleView_->rowCount() > 0 && moduleView_->cellWidget(0, 0) != nullptr;
  if (!cellsBuilt) moduleView_->setRowCount(static_cast<int>(numberOfRows()));
  if (viewFirstShow_) selectRowInCode(0);
  // The list builds its cells once it has a data source, after this.
  if (!cellsBuilt) reloadData();
}

LeftTableViewCell* LeftTableViewController::tableViewForRow(int64_t row) {
  auto* cell = new LeftTableViewCell();
  const model::Module& entry = modules_.at(static_cast<size_t>(row));
  const QString title = localizedTitle(entry.title);
  if (entry.isHeader()) {
    UIUtil::setTextAttribute(cell->textLabel(), title, UIInfo::nsMyUI("module_header_font"));
    cell->HorizontalLine()->show();
  } else {
    if (viewFirstShow_) {
      UIUtil::setTextAttribute(cell->textLabel(), title, UIInfo::nsMyUI("module_name_select_font"));
      viewFirstShow_ = false;
    } else {
      UIUtil::setTextAttribute(cell->textLabel(), title, UIInfo::nsMyUI("module_name_font"));
    }
    cell->HorizontalLine()->hide();
  }
  return cell;
}

CustomHighlineRowView* LeftTableViewController::rowViewForRow(int64_t /*row*/) {
  auto* rowView = new CustomHighlineRowView();
  rowView->setTableSelectColor(UIUtil::themeColor("main_module_select_color"));
  return rowView;
}

void LeftTableViewController::reloadData() {
  // Replacing a row's widget deletes the old one; the selection stays.
  moduleView_->setRowCount(static_cast<int>(numberOfRows()));
  for (int64_t row = 0; row < numberOfRows(); ++row) {
    auto* rowView = rowViewForRow(row);
    rowView->setCell(tableViewForRow(row));
    moduleView_->setCellWidget(static_cast<int>(row), 0, rowView);
  }
  syncRowViews();
}

LeftTableViewCell* LeftTableViewController::cellForRow(int64_t row) const {
  if (row < 0 || row >= moduleView_->rowCount()) return nullptr;
  auto* rowView = qobject_cast<CustomHighlineRowView*>(moduleView_->cellWidget(static_cast<int>(row), 0));
  return rowView ? qobject_cast<LeftTableViewCell*>(rowView->cell()) : nullptr;
}

void LeftTableViewController::syncRowViews() {
  for (int row = 0; row < moduleView_->rowCount(); ++row) {
    if (auto* rowView = qobject_cast<CustomHighlineRowView*>(moduleView_->cellWidget(row, 0)))
      rowView->setSelected(moduleView_->selectionModel()->isRowSelected(row, QModelIndex()));
  }
}

void LeftTableViewController::selectRowInCode(int64_t row) { moduleView_->selectRowInCode(static_cast<int>(row)); }

std::string LeftTableViewController::rowName(int64_t row) const {
  const std::string module = model::PageTable::viewNumberConvertViewName(row);
  if (module == "None") return module;
  const auto& status = RightSplitController::viewStatusDict();
  auto it = status.find(module);
  const bool detail = it != status.end() && it->second != 0;
  return detail ? model::PageTable::detailPageName(module) : model::PageTable::overviewPageName(module);
}

bool LeftTableViewController::shouldSelectRow(int64_t row) {
  if (row < 0 || row >= numberOfRows()) {
    platform::LogUtil::log("no sidebar row " + std::to_string(row), __FILE__, __func__, __LINE__);
    return false;
  }
  if (modules_[static_cast<size_t>(row)].isHeader()) return false;
  if (auto* cell = cellForRow(currentRow_))
    UIUtil::setTextAttribute(cell->textLabel(), UIInfo::nsMyUI("module_name_font"));
  if (auto* cell = cellForRow(row))
    UIUtil::setTextAttribute(cell->textLabel(), UIInfo::nsMyUI("module_name_select_font"));
  const std::string name = rowName(row);
  if (name != "None") {
    const bool below = lasterViewCompareNewView(row);
    const auto top = below ? TransitionOption::slideDown : TransitionOption::slideUp;
    const auto bottom = below ? TransitionOption::slideRight : TransitionOption::slideLeft;
    if (rightSplitController_ != nullptr) rightSplitController_->leftViewTransitionRightTopAndBottomView(name, top, bottom);
    currentRow_ = row;
  }
  settings::UsageReporter::report(settings::UsageEvent::menuButton, settings::UsageEvent::getMenuButtonName(row));
  return true;
}

void LeftTableViewController::convertToNewView(int64_t moduleIndex, int64_t viewStauts) {
  const std::string module = model::PageTable::viewNumberConvertViewName(moduleIndex);
  if (module == "None") {
    platform::LogUtil::log("no module " + std::to_string(moduleIndex), __FILE__, __func__, __LINE__);
    return;
  }
  RightSplitController::viewStatusDict()[module] = viewStauts;
  const std::string name =
      viewStauts == 1 ? model::PageTable::detailPageName(module) : model::PageTable::overviewPageName(module);
  if (auto* cell = cellForRow(currentRow_))
    UIUtil::setTextAttribute(cell->textLabel(), UIInfo::nsMyUI("module_name_font"));
  selectRowInCode(moduleIndex);
  if (rightSplitController_ != nullptr)
    rightSplitController_->leftViewTransitionRightTopAndBottomView(name, TransitionOption::slideLeft,
                                                                   TransitionOption::slideDown);
  currentRow_ = moduleIndex;
  settings::UsageReporter::report(settings::UsageEvent::reviewButton,
                                  settings::UsageEvent::getReviewButtonName(moduleIndex));
}

}  // namespace shell
