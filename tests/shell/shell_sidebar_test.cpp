// The sidebar: rows from the catalogue, header rows refused, the click's
// page choice and slide directions, the switch in code, and their usage
// events.
#include <algorithm>

#include <QLabel>
#include <QTest>

#include "model/app_module_service.h"
#include "shell/custom_highline_row_view.h"
#include "settings/ui_info.h"
#include "settings/widgets/ui_util.h"
#include "shell_fixture.h"

namespace {

using shell::TransitionOption;

std::vector<model::Module> fixtureCatalogue() {
  std::vector<model::Module> modules;
  const char* titles[] = {"Status Fixture", "Section A",   "Junk Fixture",  "Clutter Fixture",
                          "Large Fixture",  "Section B",   "Dup Fixture",   "Similar Fixture",
                          "Apps Fixture",   "Shred Fixture", "Ext Fixture", "Privacy Fixture"};
  for (size_t i = 0; i < std::size(titles); ++i) {
    model::Module module;
    module.title = titles[i];
    module.tab = (i == 1 || i == 5) ? "Header" : titles[i];
    modules.push_back(module);
  }
  return modules;
}

class SidebarTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    model::AppModuleService::setAppModulesForTesting(fixtureCatalogue());
    app_ = launch();
    sidebar_ = sidebarOf(*app_);
    split_ = splitOf(*app_);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app_->windowController->mainWindow()));
  }

  void click(int row) {
    QWidget* viewport = sidebar_->moduleView()->viewport();
    QRect cell = sidebar_->moduleView()->visualRect(sidebar_->moduleView()->model()->index(row, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
  }
  int selectedRow() const {
    auto rows = sidebar_->moduleView()->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
  }
  QColor labelColor(int row) const {
    return sidebar_->cellForRow(row)->textLabel()->palette().color(QPalette::WindowText);
  }
  static QColor styleColor(const char* key) { return settings::UIUtil::textColor(settings::UIInfo::nsMyUI(key)); }
  void expectShown(const std::string& page, TransitionOption top, TransitionOption bottom) {
    EXPECT_EQ(split_->currentRightTopController(), page);
    EXPECT_EQ(split_->currentRightBottomController(), page);
    const int64_t child = *model::PageTable::childIndex(page);
    EXPECT_EQ(split_->rightTopController()->shownIndex(), child);
    EXPECT_EQ(split_->rightBottomController()->shownIndex(), child);
    auto topSwitch = split_->rightTopController()->lastTransition();
    auto bottomSwitch = split_->rightBottomController()->lastTransition();
    EXPECT_EQ(topSwitch ? topSwitch->option : TransitionOption::none, top) << page;
    EXPECT_EQ(bottomSwitch ? bottomSwitch->option : TransitionOption::none, bottom) << page;
  }
  // Titles of the usage events of a kind, sorted (each is written from a
  // global-queue task, so they may land in any order), once `count` are in.
  std::vector<std::string> titlesOf(const std::string& event, size_t count) {
    EXPECT_TRUE(waitFor([&] { return loggedEvents(event).size() >= count; }));
    std::vector<std::string> titles;
    for (const auto& line : loggedEvents(event)) {
      auto at = line.find("\"title\":\"");
      titles.push_back(line.substr(at + 9, line.find('"', at + 9) - at - 9));
    }
    std::sort(titles.begin(), titles.end());
    return titles;
  }

  std::unique_ptr<shell::Application> app_;
  shell::LeftTableViewController* sidebar_ = nullptr;
  shell::RightSplitController* split_ = nullptr;
};

TEST_F(SidebarTest, ShowsOneRowPerCatalogueEntryWithRowZeroSelected) {
  const auto catalogue = fixtureCatalogue();
  ASSERT_EQ(sidebar_->moduleView()->rowCount(), 12);
  for (int row = 0; row < 12; ++row) {
    auto* cell = sidebar_->cellForRow(row);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text().toStdString(), catalogue[static_cast<size_t>(row)].title);
    const bool header = row == 1 || row == 5;
    EXPECT_EQ(cell->HorizontalLine()->isVisible(), header) << row;
    const char* style = header ? "module_header_font" : row == 0 ? "module_name_select_font" : "module_name_font";
    EXPECT_EQ(labelColor(row), styleColor(style)) << row;
    EXPECT_EQ(sidebar_->moduleView()->rowHeight(row), shell::LeftTableViewController::kRowHeight);
  }
  EXPECT_EQ(selectedRow(), 0);
  EXPECT_EQ(sidebar_->currentRow(), 0);
  EXPECT_TRUE(sidebar_->languageBundle().has_value());
  EXPECT_EQ(sidebar_->brandTitle()->text(), "Sweepora");
  auto* first = qobject_cast<shell::CustomHighlineRowView*>(sidebar_->moduleView()->cellWidget(0, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isSelected());
  EXPECT_EQ(first->tableSelectColor(), settings::UIUtil::themeColor("main_module_select_color"));
  expectShown("System Status Overview", TransitionOption::none, TransitionOption::none);
}

TEST_F(SidebarTest, HeaderRowsAreNeverSelected) {
  for (int header : {1, 5}) click(header);
  QTest::keyClick(sidebar_->moduleView(), Qt::Key_Down);  // onto header row 1
  QTest::keyClicks(sidebar_->moduleView(), "junk");       // typing selects nothing
  EXPECT_EQ(selectedRow(), 0);
  EXPECT_EQ(sidebar_->currentRow(), 0);
  EXPECT_EQ(split_->currentRightTopController(), "System Status Overview");
  EXPECT_FALSE(split_->rightTopController()->lastTransition());

  click(2);  // the one event written must be this click's
  EXPECT_EQ(titlesOf("MenuButtonEvent", 1), std::vector<std::string>{"Junk Fixture Menu Button"});
}

TEST_F(SidebarTest, ClicksSlideByDirectionAndReopenTheLastPageKind) {
  click(2);
  expectShown("Junk File Overview", TransitionOption::slideDown, TransitionOption::slideRight);
  EXPECT_EQ(sidebar_->currentRow(), 2);
  EXPECT_EQ(selectedRow(), 2);
  EXPECT_EQ(labelColor(0), styleColor("module_name_font"));
  EXPECT_EQ(labelColor(2), styleColor("module_name_select_font"));

  click(7);
  expectShown("Similar Overview", TransitionOption::slideDown, TransitionOption::slideRight);
  click(2);
  expectShown("Junk File Overview", TransitionOption::slideUp, TransitionOption::slideLeft);
  click(2);  // the row on screen: same page, slid up and left
  expectShown("Junk File Overview", TransitionOption::slideUp, TransitionOption::slideLeft);
  EXPECT_EQ(sidebar_->currentRow(), 2);

  shell::RightSplitController::viewStatusDict()["Clutter"] = 1;
  click(3);
  expectShown("Clutter Detail", TransitionOption::slideDown, TransitionOption::slideRight);

  EXPECT_EQ(titlesOf("MenuButtonEvent", 5),
            (std::vector<std::string>{"Clutter Fixture Menu Button", "Junk Fixture Menu Button",
                                      "Junk Fixture Menu Button", "Junk Fixture Menu Button",
                                      "Similar Fixture Menu Button"}));
}

TEST_F(SidebarTest, SwitchInCodeRecordsThePageKindAndSelectsTheRow) {
  sidebar_->convertToNewView(4);
  expectShown("LargeAndOld File Detail", TransitionOption::slideLeft, TransitionOption::slideDown);
  EXPECT_EQ(shell::RightSplitController::viewStatusDict().at("LargeAndOld File"), 1);
  EXPECT_EQ(selectedRow(), 4);
  EXPECT_EQ(sidebar_->currentRow(), 4);
  EXPECT_EQ(labelColor(0), styleColor("module_name_font"));

  sidebar_->convertToNewView(3, 0);
  expectShown("Clutter Overview", TransitionOption::slideLeft, TransitionOption::slideDown);
  EXPECT_EQ(shell::RightSplitController::viewStatusDict().at("Clutter"), 0);
  EXPECT_EQ(titlesOf("RE-ViewButtonEvent", 2),
            (std::vector<std::string>{"Clutter Fixture Review Button", "Large Fixture Review Button"}));
}

TEST_F(SidebarTest, UnknownRowsAndModulesChangeNothing) {
  sidebar_->convertToNewView(5);
  sidebar_->convertToNewView(42);
  EXPECT_FALSE(sidebar_->shouldSelectRow(12));
  EXPECT_FALSE(sidebar_->shouldSelectRow(-1));
  EXPECT_EQ(selectedRow(), 0);
  EXPECT_EQ(sidebar_->currentRow(), 0);
  EXPECT_EQ(split_->currentRightTopController(), "System Status Overview");
  EXPECT_FALSE(split_->rightTopController()->lastTransition());
  EXPECT_FALSE(shell::RightSplitController::viewStatusDict().contains("None"));
}

}  // namespace
