// The System Status overview page on recorded hosts, offscreen.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <QChart>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QTableView>

#include "pages/status/status_top_overview_contoller.h"
#include "pages/status/system_status_table_view.h"
#include "settings/widgets/ui_util.h"
#include "status_fixture.h"

namespace statustest {
namespace {

using namespace pages::status;
using ms = std::chrono::milliseconds;

// Page refreshes run on the fixture's manual clock and happen only when a test advances it.
// Battery readings finish in real time on their own, so tests wait for those with waitFor instead.
class StatusOverviewTest : public StatusTest {
 protected:
  // The page comes back loaded but not shown, so each test decides when it appears. An empty
  // battery reader is passed on as it is, and the zero build-up keeps chart animation out of the
  // timing.
  std::unique_ptr<StatusTopOverviewContoller> makePage(BatterySampler::Reader battery = {}) {
    StatusTopOverviewContoller::Options options;
    options.timers = &clock_;
    options.buildUp = ms(0);
    options.battery = std::move(battery);
    auto page = std::make_unique<StatusTopOverviewContoller>(std::move(options));
    page->resize(820, 360);
    page->loadViewIfNeeded();
    return page;
  }
  // A table without a model gives -1, which keeps "never attached" apart from an attached legend
  // with 0 rows.
  static int rows(QTableView* table) { return table->model() ? table->model()->rowCount() : -1; }
  // Needs a table that already has a model; rows() is the check for that.
  static QString legendValue(QTableView* table, int row) {
    return table->model()->index(row, 0).data(SystemStatusTableView::ValueRole).toString();
  }
  static QColor legendSwatch(QTableView* table, int row) {
    return table->model()->index(row, 0).data(SystemStatusTableView::SwatchRole).value<QColor>();
  }
  // Waits until the page holds no battery reading in flight (teardown).
  bool settle(StatusTopOverviewContoller& page) {
    return waitFor([&] { return !page.batteryReadingInFlight(); });
  }
};

TEST_F(StatusOverviewTest, LaptopFillsLegendsAtAppearanceAndRunsOneTimerSet) {
  useHost("laptop");
  auto page = makePage();
  page->show();
  EXPECT_EQ(rows(page->cpuTableView), 4);
  EXPECT_EQ(rows(page->memoryTableView), 5);
  EXPECT_GE(rows(page->diskTableView), 1);
  EXPECT_EQ(page->liveTimerCount(), 4u);
  // The count follows build-ups: one for the first appearance, a second after hide and show below,
  // and none for a plain tick.
  EXPECT_EQ(page->CPUView->animationCount(), 1);
  EXPECT_EQ(page->CPUView->centerText(), "CPU");
  // Sweepora's fixed table colour.
  EXPECT_EQ(page->cpuTableView->palette().color(QPalette::Base), QColor(234, 239, 241));

  EXPECT_FALSE(page->batteryBox->isVisibleTo(page.get()));  // until the first reading
  // No clock advance is needed here: showing the page starts the first reading, and only its
  // arrival is awaited.
  ASSERT_TRUE(waitFor([&] { return page->lastBattery().has_value(); }));
  EXPECT_TRUE(page->batteryBox->isVisibleTo(page.get()));
  EXPECT_EQ(page->batteryInfo->text(), "1:12 left (1450/5000)");
  // The bar counts in tenths of a percent: 1450 / 5000 is 29.0 %, hence 290.
  EXPECT_EQ(page->batteryPercent->value(), 290);
  EXPECT_TRUE(page->chargDesc->isVisibleTo(page.get()));
  EXPECT_EQ(page->chargDesc->text(), "Not charging");
  EXPECT_FALSE(page->chargImage->isVisibleTo(page.get()));

  page->hide();
  EXPECT_EQ(page->liveTimerCount(), 0u);
  // The page's own count could miss a timer it has lost track of, so the clock's count is checked
  // as well.
  EXPECT_EQ(clock_.liveCount(), 0u);
  page->show();
  EXPECT_EQ(clock_.liveCount(), 4u);
  EXPECT_EQ(page->CPUView->animationCount(), 2);
  // A tick refreshes without a build-up.
  clock_.advance(ms(3000));
  EXPECT_EQ(page->CPUView->animationCount(), 2);
  ASSERT_TRUE(settle(*page));
}

// A minimised window is no disappearance (no new build-up when it comes
// back), but nothing of the page can be seen: its timers pause meanwhile.
TEST_F(StatusOverviewTest, AMinimisedWindowPausesTheRefreshTimers) {
  useHost("laptop");
  auto page = makePage();
  page->show();
  ASSERT_EQ(page->liveTimerCount(), 4u);
  // The second round shows that resuming does not stack a further set of timers: four again, not
  // eight.
  for (int round = 0; round < 2; ++round) {
    page->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(page->liveTimerCount(), 0u);
    EXPECT_EQ(clock_.liveCount(), 0u);
    page->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(clock_.liveCount(), 4u);
  }
  EXPECT_EQ(page->CPUView->animationCount(), 1);
  page->hide();
  EXPECT_EQ(clock_.liveCount(), 0u);
  ASSERT_TRUE(settle(*page));
}

TEST_F(StatusOverviewTest, DesktopWithoutBatteryShowsNoBatteryRow) {
  useHost("desktop");
  auto page = makePage();
  page->show();
  // A reading is delivered even when there is no battery, so a value here means that the read has
  // finished, not that a battery was found.
  ASSERT_TRUE(waitFor([&] { return page->lastBattery().has_value(); }));
  EXPECT_FALSE(page->hasBattery);
  EXPECT_FALSE(page->batteryBox->isVisibleTo(page.get())) << "no full bar without a battery";
  // The same at every battery tick.
  clock_.advance(ms(5000));
  // The tick may have started another reading. Checking the box before it ends would only test the
  // state left by the first one.
  ASSERT_TRUE(settle(*page));
  EXPECT_FALSE(page->batteryBox->isVisibleTo(page.get()));
}

TEST_F(StatusOverviewTest, LegendMatchesSlicesWhenTheProcessorTicksBetweenRefreshes) {
  const auto root = useHost("laptop");
  auto page = makePage();
  page->show();
  // 100 user, 60 system, 0 nice, 840 idle ticks since the build.
  write(root / "proc/stat",
        "cpu  150100 10000 50060 750840 30000 5000 4000 1000 0 0\n"
        "cpu0 37500 2500 12500 187500 7500 1250 1000 250 0 0\n");
  clock_.advance(ms(3000));
  // The legend and the chart have to come from one and the same sample. If each read the counters
  // for itself, ticks falling between the two reads would make their shares differ.
  const auto& slices = page->CPUView->slices();
  // Fatal on purpose, like the row check after it: the loop below indexes four slices and four
  // rows.
  ASSERT_EQ(slices.size(), 4u);
  ASSERT_EQ(rows(page->cpuTableView), 4);
  double total = 0;
  for (const auto& slice : slices) total += slice.value;
  const char* names[] = {"Idle", "User", "System", "Nice"};
  // The four deltas add up to 1000 ticks, so idle is 840 / 1000 = 84 %, user 100 / 1000 = 10 % and
  // system 60 / 1000 = 6 %.
  const char* values[] = {"84.00%", "10.00%", "6.00%", "0.00%"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(slices[size_t(i)].name, names[i]);
    EXPECT_EQ(page->cpuTableView->model()->index(i, 0).data().toString(), QString(names[i]) + ":");
    EXPECT_EQ(legendValue(page->cpuTableView, i), values[i]);
    // The share is worked out again from the slice values and their sum, so the check holds
    // whatever unit the slices are in.
    EXPECT_EQ(QString::asprintf("%.2f%%", slices[size_t(i)].value / total * 100), values[i]);
    EXPECT_EQ(legendSwatch(page->cpuTableView, i), slices[size_t(i)].color);
    // Theme colour names count from 1, so row 0 takes charts-color-1 and row 3 takes
    // charts-color-4.
    EXPECT_EQ(slices[size_t(i)].color, settings::UIUtil::themeColor("charts-color-" + std::to_string(i + 1)));
  }
  // No tick at all since the last read: an empty chart, "0.00%" rows.
  clock_.advance(ms(3000));
  // The file is unchanged, so the deltas and their sum are 0 and there is no share to divide out.
  // The slices go, but the legend keeps its four rows.
  EXPECT_TRUE(page->CPUView->slices().empty());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(legendValue(page->cpuTableView, i), "0.00%");
  // The memory legend shows shares of the five rows, summing to 100.
  double memory = 0;
  for (int i = 0; i < 5; ++i) memory += legendValue(page->memoryTableView, i).chopped(1).toDouble();
  // Rounding to two decimals shifts a row by at most 0.005, so five rows can be off by 0.025,
  // which is within the tolerance.
  EXPECT_NEAR(memory, 100.0, 0.05);
  ASSERT_TRUE(settle(*page));
}

TEST_F(StatusOverviewTest, EditionsChartSettings) {
  const QColor hole(10, 20, 30), background(200, 200, 200);
  const auto sweepora = StatusTopOverviewContoller::chartSettings("Sweepora", hole, background);
  // Comparing the whole struct also catches a change in a field that has no check of its own.
  EXPECT_EQ(sweepora, (PieSettings{.holeSize = 0.65, .holeColor = hole, .ringSize = 0, .ringColor = {},
                                   .sliceSpace = 0, .background = background}));
  const auto keldrove = StatusTopOverviewContoller::chartSettings("Keldrove", hole, background);
  EXPECT_EQ(keldrove.holeSize, 0.65);
  EXPECT_EQ(keldrove.ringSize, 0.72);
  EXPECT_EQ(keldrove.sliceSpace, 5.0);
  const auto ostrana = StatusTopOverviewContoller::chartSettings("Ostrana", hole, background);
  EXPECT_EQ(ostrana.holeSize, 0);
  // This edition has no hole, and the hole colour passed in is not used.
  EXPECT_EQ(ostrana.holeColor, QColor(Qt::transparent));
  EXPECT_EQ(ostrana.ringSize, 0.5);
  // Alpha 191 of 255 is a white of about 75 % opacity.
  EXPECT_EQ(ostrana.ringColor, QColor(255, 255, 255, 191));
  EXPECT_EQ(StatusTopOverviewContoller::firstCenterText("Ostrana", "CPU").font.pointSizeF(), 15);
  EXPECT_EQ(StatusTopOverviewContoller::firstCenterText("Sweepora", "CPU").color, QColor(Qt::black));

  // What the chart view keeps of them.
  PieChartView view;
  view.setSettings(keldrove);
  view.setData({{80, Qt::red, "Idle"}, {20, Qt::blue, "User"}});
  EXPECT_EQ(view.settings(), keldrove);
  ASSERT_EQ(view.series()->count(), 2);
  EXPECT_FALSE(view.series()->slices()[0]->isLabelVisible());
  EXPECT_FALSE(view.series()->slices()[0]->isExploded());
  // The gap between slices is an outline in the background colour, so the slices can stay
  // unexploded and the pie keeps its round shape.
  EXPECT_EQ(view.series()->slices()[0]->borderColor(), background);
  EXPECT_EQ(view.series()->holeSize(), 0.65);
  EXPECT_FALSE(view.chart()->legend()->isVisible());
}

// The ring stays inside its view whatever the view's size, its outline
// included, and the centre text is shrunk until it fits the hole.
TEST_F(StatusOverviewTest, ChartWholeAndCentreTextInsideTheHole) {
  // The sizes cover square, wide and tall views, because the shorter side limits the ring. The
  // texts range from short to too wide for the hole at the starting font size.
  const struct {
    QSize size;
    QString text;
    double sliceSpace;
  } cases[] = {
      {{150, 150}, "Arbeitsspeicher", 0}, {{130, 130}, "Festplatte", 0}, {{240, 150}, "Memory", 5}, {{130, 240}, "記憶體", 5}, {{90, 90}, "Disk", 0},
  };
  for (const auto& c : cases) {
    PieChartView view;
    PieSettings settings;
    settings.sliceSpace = c.sliceSpace;
    view.setSettings(settings);
    view.setData({{60, Qt::red, "Active"}, {40, Qt::blue, "Free"}});
    view.resize(c.size);
    view.setCenterText({c.text, QFont("DejaVu Sans", 16, QFont::Bold), Qt::black});
    QCoreApplication::processEvents();  // the chart lays itself out
    // Nothing of the ring reaches the view's edges.
    const QImage image = view.grab().toImage();
    int touching = 0;
    for (int x = 0; x < image.width(); ++x)
      touching += (image.pixelColor(x, 0) != settings.background) + (image.pixelColor(x, image.height() - 1) != settings.background);
    // Corner pixels are counted twice, which does no harm because only a total of 0 passes.
    for (int y = 0; y < image.height(); ++y)
      touching += (image.pixelColor(0, y) != settings.background) + (image.pixelColor(image.width() - 1, y) != settings.background);
    EXPECT_EQ(touching, 0) << c.text.toStdString();
    const QMargins margins = view.chart()->margins();
    // An outline is centred on the slice's edge, so half its width falls outside the ring. With a
    // space of 5 that is 2.5, plus 1 spare: 3.5, so the whole-number margin must be at least 4.
    EXPECT_GE(margins.left(), c.sliceSpace / 2 + 1) << c.text.toStdString();
    EXPECT_GE(margins.top(), c.sliceSpace / 2 + 1) << c.text.toStdString();
    // The ring is round, so the shorter side left between the margins bounds its diameter.
    const double pie = std::min(c.size.width() - margins.left() - margins.right(),
                                c.size.height() - margins.top() - margins.bottom());
    EXPECT_LE(pie * view.series()->pieSize(), std::min(c.size.width(), c.size.height()) - c.sliceSpace);
    QLabel* centre = view.centerLabel();
    EXPECT_EQ(centre->text(), c.text) << "shrunk, not cut";
    // Measured with the label's own font, since that is the one that was shrunk, against the width
    // of the hole at its widest.
    EXPECT_LE(QFontMetrics(centre->font()).horizontalAdvance(centre->text()), pie * settings.holeSize)
        << c.text.toStdString();
    EXPECT_EQ(view.centerText(), c.text);
  }
}

TEST_F(StatusOverviewTest, LegendTableRowsAndCellNames) {
  SystemStatusTableView legend({{"User", 12.5}, {"Idle", 0}}, "StorageCell");
  QTableView table;
  legend.attach(&table);
  legend.reloadTable();
  EXPECT_EQ(table.model()->rowCount(), 2);
  EXPECT_EQ(table.model()->index(0, 0).data().toString(), "User:");
  EXPECT_EQ(table.model()->index(0, 0).data(SystemStatusTableView::ValueRole).toString(), "12.50%");
  EXPECT_EQ(table.model()->index(1, 0).data(SystemStatusTableView::ValueRole).toString(), "0.00%");
  EXPECT_EQ(table.verticalHeader()->defaultSectionSize(), 20);
  EXPECT_EQ(table.selectionMode(), QAbstractItemView::NoSelection);
  EXPECT_FALSE(table.model()->flags(table.model()->index(0, 0)) & Qt::ItemIsSelectable);
  // New rows are only taken in here; the table's model keeps the two old ones until reloadTable().
  legend.reload({{"Free", 1}});
  EXPECT_EQ(table.model()->rowCount(), 2);  // until the table reloads
  legend.reloadTable();
  EXPECT_EQ(table.model()->rowCount(), 1);

  // The language bundle is shared by the whole process. The checks up to the reset at the end do
  // not stop the test on failure, so the reset is still reached and later tests do not run in
  // German.
  model::LanguageBundle::set(platform::Bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources/de.lproj"));
  EXPECT_EQ(SystemStatusTableView::rowName("User").toStdString(), model::LanguageBundle::localized("User"));
  // A name the bundle does not know comes back unchanged.
  EXPECT_EQ(SystemStatusTableView::rowName("NoSuchKey"), "NoSuchKey");
  model::LanguageBundle::set(std::nullopt);
}

// A battery attribute the reader must wait on: a FIFO in the host tree.
// Opening it blocks until the test writes, as a slow firmware read would.
class FifoWriter {
 public:
  // A reader may close between our open and write: no SIGPIPE for that.
  explicit FifoWriter(std::filesystem::path path)
      : path_(std::move(path)), oldPipe_(::signal(SIGPIPE, SIG_IGN)) {}
  // The SIGPIPE setting belongs to the whole process, so the earlier handler is put back.
  ~FifoWriter() { ::signal(SIGPIPE, oldPipe_); }
  // A copy would restore the handler a second time, possibly while another writer still relies on
  // SIGPIPE being ignored.
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;
  // Hands `text` to every reader waiting now; true when one took it.
  bool feed(const std::string& text) const {
    // Without O_NONBLOCK this open would itself block until a reader came and hang the test. With
    // it, the open fails at once when nobody is reading.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;  // no reader waiting
    // If the reader has closed in the meantime, the write fails with EPIPE and feed() returns
    // false, so the caller can simply try again.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
  }

 private:
  std::filesystem::path path_;
  sighandler_t oldPipe_;
};

TEST_F(StatusOverviewTest, WaitingBatteryReaderNeverHoldsTheCharts) {
  const auto root = useHost("laptop");
  const auto status = root / "sys/class/power_supply/BAT0/status";
  // mkfifo fails on a path that exists, so the recorded file has to go first.
  std::filesystem::remove(status);
  ASSERT_EQ(::mkfifo(status.c_str(), 0600), 0);
  // Declared before the page and so destroyed after it: SIGPIPE stays ignored for as long as the
  // page exists.
  FifoWriter writer(status);

  auto page = makePage();
  page->show();
  ASSERT_TRUE(waitFor([&] { return page->batteryReadingInFlight(); }));
  const int animations = page->CPUView->animationCount();
  // The charts refresh while the reader waits; battery ticks do not pile up.
  write(root / "proc/stat", "cpu  150100 10000 50060 750840 30000 5000 4000 1000 0 0\n");
  clock_.advance(ms(3000));
  EXPECT_EQ(page->CPUView->slices().size(), 4u);
  EXPECT_EQ(legendValue(page->cpuTableView, 0), "84.00%");
  // This brings the clock to 10000 ms since the page was shown, past further battery ticks, with
  // the first reading still unanswered.
  clock_.advance(ms(7000));
  EXPECT_TRUE(page->batteryReadingInFlight());
  EXPECT_EQ(page->CPUView->animationCount(), animations);
  EXPECT_FALSE(page->lastBattery().has_value());
  EXPECT_FALSE(page->batteryBox->isVisibleTo(page.get()));

  // The battery answers: the box shows the charging state it read.
  ASSERT_TRUE(waitFor([&] {
    // The result is ignored because the reader may not have the FIFO open at this moment; waitFor
    // repeats the attempt until a reading gets through.
    writer.feed("Charging\n");
    return page->lastBattery().has_value();
  }));
  EXPECT_TRUE(page->lastBattery()->charging);
  EXPECT_TRUE(page->chargImage->isVisibleTo(page.get()));
  EXPECT_FALSE(page->chargDesc->isVisibleTo(page.get()));
  // Unblock any reader still waiting before the tree goes.
  ASSERT_TRUE(waitFor([&] {
    writer.feed("Charging\n");
    return !page->batteryReadingInFlight();
  }));
}

TEST_F(StatusOverviewTest, BatteryReadingArrivingAfterThePageIsGoneIsDropped) {
  // The reader holds these flags by reference and goes on running after the sampler is destroyed,
  // so they live outside the sampler's scope.
  std::atomic<bool> release = false;
  std::atomic<int> reads = 0;
  auto reader = [&] {
    ++reads;
    while (!release) std::this_thread::sleep_for(ms(1));
    return BatterySnapshot{.found = true, .current = 1, .max = 2};
  };
  int delivered = 0;
  {
    BatterySampler sampler([&](const BatterySnapshot&) { ++delivered; }, reader);
    EXPECT_TRUE(sampler.request());
    EXPECT_FALSE(sampler.request());  // one in flight at most
    // The reader must have started before the sampler goes; otherwise there would be no late
    // reading to drop.
    ASSERT_TRUE(waitFor([&] { return reads == 1; }));
  }
  // Set only after the sampler is gone. A destructor that waited for its reader would never
  // return, because the reader loops until this flag is set.
  release = true;
  // The condition is never true, so the wait runs its full length and gives a late reading time to
  // show up.
  waitFor([] { return false; }, 100);
  EXPECT_EQ(delivered, 0);
  // The refused second request was dropped, not queued to run after the first.
  EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace statustest
