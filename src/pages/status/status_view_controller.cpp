#include "pages/status/status_view_controller.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "pages/status/battery_view.h"
#include "pages/status/cpu_view.h"
#include "pages/status/disk_view.h"
#include "pages/status/memory_view.h"
#include "pages/status/status_detail_memory_view.h"
#include "settings/setting_info.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/main_window_controller.h"

namespace pages::status {
namespace {

using settings::L;

constexpr int kGraphWidth = 660;
constexpr int kGraphHeight = 100;
constexpr int kGaugeSide = 96;

template <class Graph>
Graph* makeGraph(QWidget* parent, Graph* graph, const char* name) {
  graph->setParent(parent);
  graph->setObjectName(name);
  graph->setFixedSize(kGraphWidth, kGraphHeight);
  return graph;
}

}  // namespace

StatusViewController::StatusViewController(TimerSource& timers, QWidget* parent)
    : shell::ViewController(parent), timers_(timers, [this](const std::string& tag) { startTimer(tag); }) {
  setObjectName("StatusViewController");
  cpuView = makeGraph(this, new CPUView(), "cpuView");
  memoryView = makeGraph(this, new MemoryView(), "memoryView");
  dbView = makeGraph(this, new DiskView(), "dbView");
  batteryView = makeGraph(this, new BatteryView(), "batteryView");
  rippleView = new StatusDetailMemoryView(this, timers);
  rippleView->setFixedSize(kGaugeSide, kGaugeSide);
  memoryLable = new QLabel(this);
  memoryLable->setObjectName("memoryLable");
  openButton = new QPushButton(this);
  openButton->setObjectName("openMainWindow");
  retranslate();
  connect(openButton, &QPushButton::clicked, this, [this] { showMainWindow(); });

  auto* header = new QHBoxLayout();
  auto* titleColumn = new QVBoxLayout();
  titleColumn->addWidget(memoryLable);
  titleColumn->addWidget(openButton, 0, Qt::AlignLeft);
  titleColumn->addStretch();
  header->addLayout(titleColumn, 1);
  header->addWidget(rippleView, 0, Qt::AlignRight | Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(4);
  layout->addLayout(header);
  layout->addWidget(cpuView);
  layout->addWidget(memoryView);
  layout->addWidget(dbView);
  layout->addWidget(batteryView);
}

void StatusViewController::retranslate() {
  settings::UIUtil::setTextAttribute(
      memoryLable, QString::fromStdString(settings::SettingInfo::localizedValueOf("product_name")),
      settings::UIInfo::nsMyUI("module_title_font"));
  settings::UIUtil::setBtnAttribute(openButton, L("Open Main Window"),
                                    settings::UIInfo::nsMyUI("detail_scan_button_font"));
}

// The popover may be open while the language changes; the graphs draw their
// texts afresh on the repaint the event asks for.
void StatusViewController::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  shell::ViewController::changeEvent(event);
}

void StatusViewController::viewDidLoad() {
  shell::ViewController::viewDidLoad();
  for (GraphView* graph : std::initializer_list<GraphView*>{dbView, memoryView, cpuView, batteryView})
    graph->setTextColor(Qt::black);
}

void StatusViewController::viewDidAppear() {
  shell::ViewController::viewDidAppear();
  using std::chrono::milliseconds;
  timers_.start({{"cpu", milliseconds(2000)},
                 {"memory", milliseconds(2000)},
                 {"disk", milliseconds(5000)},
                 {"battery", milliseconds(5000)}});
}

void StatusViewController::viewDidDisappear() { timers_.stop(); }

// A minimise hides and shows the page spontaneously: no disappearance, but
// nothing of it can be seen meanwhile.
void StatusViewController::hideEvent(QHideEvent* event) {
  shell::ViewController::hideEvent(event);
  if (event->spontaneous()) timers_.pause();
}

void StatusViewController::showEvent(QShowEvent* event) {
  shell::ViewController::showEvent(event);
  if (event->spontaneous()) timers_.resume();
}

void StatusViewController::startTimer(const std::string& tag) {
  if (tag == "cpu") return cpuView->redraw();
  if (tag == "disk") return dbView->redraw();
  if (tag == "battery") return batteryView->redraw();
  if (tag == "memory") return memoryView->redraw();
}

void StatusViewController::showMainWindow() { shell::mainWindowController::bringMainWindowsToFront(); }

}  // namespace pages::status
