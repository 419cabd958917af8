#include "pages/status/status_top_overview_contoller.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "metrics/battery_info.h"
#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "pages/status/system_status_table_view.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/bundle_image.h"
#include "shell/widget_style.h"

namespace pages::status {
namespace {

constexpr int kChartSide = 130;
constexpr int kLegendWidth = 200;
constexpr int kPictureSide = 28;

using settings::L;

QLabel* makePicture(QWidget* parent, const char* name, int side) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(name);
  picture->setFixedSize(side, side);
  picture->setScaledContents(true);
  return picture;
}

void showPicture(QLabel* label, const std::string& name) { label->setPixmap(shell::bundleImage(name)); }

}  // namespace

StatusTopOverviewContoller::StatusTopOverviewContoller() : StatusTopOverviewContoller(Options{}) {}

StatusTopOverviewContoller::StatusTopOverviewContoller(Options options, QWidget* parent)
    : RightTopViewController(parent),
      options_(std::move(options)),
      timers_(options_.timers ? *options_.timers : qtTimers(), [this](const std::string& tag) { startTimer(tag); }),
      battery_(std::make_unique<BatterySampler>([this](const BatterySnapshot& snapshot) { showBattery(snapshot); },
                                                options_.battery)) {
  setObjectName("System Status Overview");
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(6);
  struct Column {
    PieChartView** chart;
    QTableView** table;
    QLabel** picture;
    const char* name;
  };
  const Column columns[] = {{&CPUView, &cpuTableView, &cpuImageView, "CPU"},
                            {&MemoryView, &memoryTableView, &memoryImageView, "Memory"},
                            {&DiskView, &diskTableView, &diskImageView, "Disk"}};
  int column = 0;
  for (const Column& c : columns) {
    *c.picture = makePicture(this, c.name, kPictureSide);
    showPicture(*c.picture, c.name);
    *c.chart = new PieChartView(this);
    (*c.chart)->setObjectName(QString(c.name) + "View");
    (*c.chart)->setFixedSize(kChartSide, kChartSide);
    *c.table = new QTableView(this);
    (*c.table)->setObjectName(QString(c.name).toLower() + "TableView");
    (*c.table)->setFixedWidth(kLegendWidth);
    (*c.table)->setMinimumHeight(5 * SystemStatusTableView::kRowHeight);
    (*c.table)->setSelectionMode(QAbstractItemView::NoSelection);
    (*c.table)->setFixedHeight(5 * SystemStatusTableView::kRowHeight);
    // The chart above; its picture beside the legend below.
    auto* legendRow = new QHBoxLayout();
    legendRow->setSpacing(6);
    legendRow->addWidget(*c.picture, 0, Qt::AlignTop);
    legendRow->addWidget(*c.table, 0, Qt::AlignTop);
    grid->addWidget(*c.chart, 0, column, Qt::AlignHCenter);
    grid->addLayout(legendRow, 1, column, Qt::AlignHCenter | Qt::AlignTop);
    ++column;
  }

  batteryBox = new QWidget(this);
  batteryBox->setObjectName("batteryBox");
  batteryImage = makePicture(batteryBox, "batteryImage", 0);
  batteryImage->setFixedSize(48, 24);
  batteryPercent = new QProgressBar(batteryBox);
  batteryPercent->setObjectName("batteryPercent");
  batteryPercent->setRange(0, 1000);
  batteryPercent->setTextVisible(false);
  batteryPercent->setFixedSize(220, 14);
  chargImage = makePicture(batteryBox, "chargImage", 24);
  chargDesc = new QLabel(batteryBox);
  chargDesc->setObjectName("chargDesc");
  batteryInfo = new QLabel(batteryBox);
  batteryInfo->setObjectName("batteryInfo");
  auto* box = new QHBoxLayout(batteryBox);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(10);
  box->addWidget(batteryImage);
  box->addWidget(batteryPercent);
  box->addWidget(chargImage);
  box->addWidget(chargDesc);
  box->addWidget(batteryInfo);
  box->addStretch();
  batteryBox->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 10, 20, 8);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addWidget(batteryBox);
}

StatusTopOverviewContoller::~StatusTopOverviewContoller() = default;

std::array<StatusTopOverviewContoller::Kind, 3> StatusTopOverviewContoller::kinds() {
  return {{{"CPU", "cpu", "StorageCell", CPUView, cpuTableView, &cpuDD},
           {"Disk", "disk", "ProcessorCell", DiskView, diskTableView, &diskDD},
           {"Memory", "memory", "MemoryCell", MemoryView, memoryTableView, &memoryDD}}};
}

std::vector<ChartRow> StatusTopOverviewContoller::chartRows(const std::string& type) {
  if (type == "CPU") return orderRows(metrics::SystemStatusService::getCPUInfo());
  if (type == "Memory") return orderRows(metrics::SystemStatusService::getMemoryInfo());
  if (type == "Disk") return orderRows(metrics::SystemStatusService::getDiskInfo());
  return {};
}

std::vector<PieChartView::Slice> StatusTopOverviewContoller::getPieChartData(const std::vector<ChartRow>& rows) {
  std::vector<PieChartView::Slice> slices;
  if (!hasSlices(rows)) return slices;
  for (const auto& row : rows) slices.push_back({row.size, settings::UIUtil::themeColor(chartColorKey(row.rank)), row.name});
  return slices;
}

PieSettings StatusTopOverviewContoller::chartSettings(const std::string& edition, const QColor& holdColor,
                                                      const QColor& background) {
  PieSettings settings;
  settings.background = background;
  settings.holeColor = holdColor;
  if (edition == "Keldrove") {
    settings.sliceSpace = 5.0;
    settings.ringSize = 0.72;
    settings.ringColor = QColor(255, 255, 255, qRound(0.5 * 255));
  } else if (edition == "Ostrana") {
    settings.holeColor = Qt::transparent;
    settings.holeSize = 0;
    settings.ringSize = 0.5;
    settings.ringColor = QColor(255, 255, 255, qRound(0.75 * 255));
  }
  return settings;
}

void StatusTopOverviewContoller::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  const QColor background = settings::UIUtil::themeColor("right_main_view_color");
  shell::setBackgroundColor(this, background);
  for (QTableView* table : {cpuTableView, memoryTableView, diskTableView}) shell::setBackgroundColor(table, background);
  firstShowView();
  const std::string edition = model::AppModuleService::fileName();
  if (edition == "Ostrana") {
    for (QLabel* picture : {cpuImageView, diskImageView, memoryImageView}) picture->hide();
    return;
  }
  if (edition == "Sweepora")
    for (QTableView* table : {cpuTableView, memoryTableView, diskTableView})
      shell::setBackgroundColor(table, QColor(234, 239, 241));
}

void StatusTopOverviewContoller::setChartView(PieChartView* view, const std::vector<ChartRow>& rows,
                                              const std::string& type, const QColor& holdColor) {
  const std::string edition = model::AppModuleService::fileName();
  view->setSettings(chartSettings(edition, holdColor, settings::UIUtil::themeColor("right_main_view_color")));
  view->setData(getPieChartData(rows));
  view->setCenterText(firstCenterText(edition, L(type)));
}

settings::StyledText StatusTopOverviewContoller::firstCenterText(const std::string& edition, const QString& text) {
  if (edition == "Keldrove") return settings::UIUtil::setAttributedString(text, "HelveticaNeue-Bold", 16);
  if (edition == "Ostrana") return settings::UIUtil::setAttributedString(text, "Comic Sans MS", 15, Qt::black);
  return settings::UIUtil::setAttributedString(text, "HelveticaNeue-Bold", 16, Qt::black);
}

void StatusTopOverviewContoller::firstShowView() {
  const QColor holdColor = settings::UIUtil::themeColor("charts-center-color");
  std::vector<ChartRow> rows[3];
  const auto all = kinds();
  for (size_t i = 0; i < all.size(); ++i) {
    rows[i] = chartRows(all[i].type);
    setChartView(all[i].chart, rows[i], all[i].type, holdColor);
    all[i].chart->animate(options_.buildUp);
  }
  // Legends in the order processor, memory, disk; each from its kind's rows.
  for (size_t i : {size_t(0), size_t(2), size_t(1)}) reloadData(all[i].table, *all[i].dd, all[i].cellName, rows[i]);
  setBattery();
  using std::chrono::milliseconds;
  timers_.start({{"cpu", milliseconds(3000)},
                 {"memory", milliseconds(3000)},
                 {"disk", milliseconds(3000)},
                 {"battery", milliseconds(5000)}});
}

void StatusTopOverviewContoller::reloadData(QTableView* view, SystemStatusTableView*& viewDD,
                                            const std::string& cellName, const std::vector<ChartRow>& rows) {
  const bool known = cellName == "StorageCell" || cellName == "MemoryCell" || cellName == "ProcessorCell";
  // The legend shows each row's share of the rows' sum, as the slices do.
  std::vector<metrics::Figure> legend;
  for (const auto& row : rows) legend.push_back({row.name, row.percent});
  if (!viewDD && known) {
    viewDD = new SystemStatusTableView(legend, cellName, this);
    viewDD->attach(view);
  }
  if (viewDD) {
    viewDD->reload(std::move(legend));
    viewDD->reloadTable();
  }
  view->viewport()->update();
}

void StatusTopOverviewContoller::refreshChart(const Kind& kind) {
  const auto rows = chartRows(kind.type);
  kind.chart->clearData();
  kind.chart->setData(getPieChartData(rows));
  kind.chart->setCenterText(settings::UIUtil::setAttributedString(L(kind.type), "HelveticaNeue-Bold", 16));
  reloadData(kind.table, *kind.dd, kind.cellName, rows);
}

void StatusTopOverviewContoller::startTimer(const std::string& tag) {
  for (const Kind& kind : kinds())
    if (tag == kind.tag) return refreshChart(kind);
  if (tag == "battery") setBattery();
}

void StatusTopOverviewContoller::viewDidDisappear() { timers_.stop(); }

// The window system hides and shows the page spontaneously around a
// minimise: no disappearance, but nothing of it can be seen meanwhile.
void StatusTopOverviewContoller::hideEvent(QHideEvent* event) {
  RightTopViewController::hideEvent(event);
  if (event->spontaneous()) timers_.pause();
}

void StatusTopOverviewContoller::showEvent(QShowEvent* event) {
  RightTopViewController::showEvent(event);
  if (event->spontaneous()) timers_.resume();
}

// A language chosen while the page is shown: the shell does not show it
// anew, so the charts' centres, the legends and the battery line take the
// new words here rather than at the next tick.
void StatusTopOverviewContoller::changeEvent(QEvent* event) {
  RightTopViewController::changeEvent(event);
  if (event->type() != QEvent::LanguageChange || !isVisible()) return;
  for (const Kind& kind : kinds()) refreshChart(kind);
  if (lastBattery_) showBattery(*lastBattery_);
}

void StatusTopOverviewContoller::setBattery() { battery_->request(); }

void StatusTopOverviewContoller::showBattery(const BatterySnapshot& snapshot) {
  lastBattery_ = snapshot;
  const BatteryBox box = pages::status::batteryBox(snapshot, model::LanguageBundle::localized("left"),
                                    metrics::Battery::formatTimeRemaining(snapshot.minutes));
  if (!box.found) {
    // No battery: no battery row (a full bar without a picture or text would
    // read as a charged battery).
    hasBattery = false;
    batteryBox->hide();
    return;
  }
  hasBattery = true;
  batteryBox->show();
  for (QWidget* part : {static_cast<QWidget*>(batteryImage), static_cast<QWidget*>(batteryInfo),
                        static_cast<QWidget*>(batteryPercent)})
    part->show();
  batteryPercent->setValue(static_cast<int>(std::lround(box.bar * 1000)));
  chargDesc->setVisible(!box.charging);
  chargImage->setVisible(box.charging);
  if (box.charging)
    showPicture(chargImage, "Battery-Charged");
  else
    chargDesc->setText(L("Not charging"));
  batteryInfo->setText(QString::fromStdString(box.info));
  showPicture(batteryImage, box.levelPicture);
}

}  // namespace pages::status
