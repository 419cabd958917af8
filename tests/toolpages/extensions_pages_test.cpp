// The Extensions result pair in the real window, offscreen, over a real
// scan of a fixture home and moves done by the helper's own code.
#include <gtest/gtest.h>

#include <QPushButton>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "in_process_helper.h"
#include "model/app_module_service.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/clean_end.h"
#include "pages/framework/detail_dd.h"
#include "pages/modules/extensions/extension_cells.h"
#include "pages/modules/extensions/extensions_bottom_detail_controller.h"
#include "pages/modules/extensions/extensions_top_detail_controller.h"
#include "platform/core/dispatch.h"
#include "scanners/extension_service.h"
#include "tool_window.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedRelay;
using Strings = std::vector<std::string>;

constexpr int64_t kExtensions = scanners::ExtensionService::moduleIndex;
// The catalogue's order of the Extensions categories.
constexpr int kPlugins = 1;
constexpr int kStartup = 4;

class ExtensionsPages : public toolpagestest::ToolWindow {
 protected:
  ExtensionsPages() {
    write(".mozilla/plugins/A.plugin", 10);
    write(".mozilla/plugins/AA.plugin", 20);
    write(".config/autostart/sync.desktop", 30);
    write(".config/autostart Display/old.desktop", 40);
    scan();
    openDetail(kExtensions);
  }

  void write(const std::string& relative, size_t bytes) const {
    dir().writeFile("home/tester/" + relative, std::string(bytes, 'x'));
  }
  void scan() {
    std::atomic<bool> done{false};
    platform::dispatch::globalQueue()->async(
        [&done] { scanners::ExtensionService::scan(nullptr, nullptr, [&done] { done = true; }); });
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
  }
  pages::ExtensionsTopDetailController* top() const { return extensionsTop(); }

  void showCategory(int row) {
    top()->categoryTableView()->selectRowInCode(row);
    top()->selectCategoryRow(row);
  }
  // The outline's top-level rows: (name, decoded path).
  std::vector<std::pair<std::string, std::string>> items() const {
    std::vector<std::pair<std::string, std::string>> out;
    auto* dd = top()->detailDD();
    for (int r = 0; r < dd->rowCount(); ++r) {
      const model::FolderInfo* node = dd->nodeAt(dd->index(r, 0));
      out.emplace_back(node->name, node->url.path());
    }
    return out;
  }
  QModelIndex row(const std::string& name) const {
    auto* dd = top()->detailDD();
    for (int r = 0; r < dd->rowCount(); ++r)
      if (dd->nodeAt(dd->index(r, 0))->name == name) return dd->index(r, 0);
    return {};
  }
  std::string imageOf(const std::string& name) const {
    return pages::ExtensionDetailCellView::moveImageOf(top()->detailDD()->nodeAt(row(name))->url.path());
  }
  std::vector<int64_t> categorySizes() const {
    std::vector<int64_t> out;
    for (const auto& c : *model::AppModuleService::appModules()[kExtensions].categories) out.push_back(c.size);
    return out;
  }
  fs::path homePath(const std::string& relative) const { return home() / relative; }
};

TEST_F(ExtensionsPages, MoveAsideAndBackFlipsTheImage) {
  ScriptedRelay relay(toolpagestest::helperInProcess());
  useRelay(relay);
  const auto sizes = categorySizes();
  showCategory(kStartup);
  EXPECT_EQ(items(), (std::vector<std::pair<std::string, std::string>>{
                         {"sync.desktop", homePath(".config/autostart/sync.desktop").string()},
                         {"old.desktop", homePath(".config/autostart Display/old.desktop").string()}}));
  EXPECT_EQ(imageOf("sync.desktop"), "ExtensionSelect");
  EXPECT_EQ(imageOf("old.desktop"), "ExtensionUnSelect");

  top()->moveFile(row("sync.desktop"));
  const std::string aside = homePath(".config/autostart Display/sync.desktop").string();
  ASSERT_TRUE(waitFor([&] { return items()[0].second == aside; }));
  EXPECT_TRUE(fs::exists(aside));
  EXPECT_EQ(imageOf("sync.desktop"), "ExtensionUnSelect");
  EXPECT_EQ(relay.requests()[0].kind, 4);

  top()->moveFile(row("sync.desktop"));
  ASSERT_TRUE(waitFor([&] { return items()[0].second == homePath(".config/autostart/sync.desktop").string(); }));
  EXPECT_EQ(imageOf("sync.desktop"), "ExtensionSelect");
  EXPECT_TRUE(fs::exists(homePath(".config/autostart/sync.desktop")));
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(categorySizes(), sizes);

  // Moved aside and scanned again: still listed, in its " Display" place.
  top()->moveFile(row("sync.desktop"));
  ASSERT_TRUE(waitFor([&] { return items()[0].second == aside; }));
  scan();
  top()->reloadData();
  EXPECT_EQ(items().size(), 2u);
  EXPECT_EQ(imageOf("sync.desktop"), "ExtensionUnSelect");
}

// A name that is not UTF-8 text travels to the helper and back: the item
// is moved and shown in its new place, and it comes back the same way.
TEST_F(ExtensionsPages, AnItemWhoseNameIsNotTextMovesAsideAndBack) {
  const std::string name = "\xFF latin1 caf\xE9.plugin";
  write(".mozilla/plugins/" + name, 5);
  scan();
  ScriptedRelay relay(toolpagestest::helperInProcess());
  useRelay(relay);
  showCategory(kPlugins);
  top()->reloadData();
  const std::string here = homePath(".mozilla/plugins/" + name).string();
  const std::string aside = homePath(".mozilla/plugins Display/" + name).string();
  auto rowAt = [&](const std::string& path) {
    auto* dd = top()->detailDD();
    for (int r = 0; r < dd->rowCount(); ++r)
      if (dd->nodeAt(dd->index(r, 0))->url.path() == path) return dd->index(r, 0);
    return QModelIndex();
  };
  ASSERT_TRUE(rowAt(here).isValid());

  top()->moveFile(rowAt(here));
  ASSERT_TRUE(waitFor([&] { return rowAt(aside).isValid() || !dialogs_.shown.empty(); }));
  EXPECT_TRUE(dialogs_.shown.empty()) << dialogs_.shown[0].text.message.toStdString();
  EXPECT_TRUE(fs::exists(aside));

  top()->moveFile(rowAt(aside));
  ASSERT_TRUE(waitFor([&] { return rowAt(here).isValid() || !dialogs_.shown.empty(); }));
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(fs::exists(here));
}

TEST_F(ExtensionsPages, OnlyTheNodeSentIsRepointed) {
  ScriptedRelay relay(toolpagestest::helperInProcess());
  useRelay(relay);
  showCategory(kPlugins);
  top()->moveFile(row("A.plugin"));
  ASSERT_TRUE(waitFor([&] { return imageOf("A.plugin") == "ExtensionUnSelect"; }));
  EXPECT_EQ(top()->detailDD()->nodeAt(row("AA.plugin"))->url.path(), homePath(".mozilla/plugins/AA.plugin").string());
  EXPECT_EQ(imageOf("AA.plugin"), "ExtensionSelect");
  EXPECT_TRUE(fs::exists(homePath(".mozilla/plugins/AA.plugin")));
}

TEST_F(ExtensionsPages, FailedMovesAreShownAndChangeNothing) {
  const std::string notMoved = "The item could not be moved.";
  struct Case {
    const char* name;
    std::function<void(const ScriptedRelay::Request&, ScriptedRelay&)> answer;
    std::string message;
  } cases[] = {
      {"false", [](const auto& q, auto& r) { r.finished(q.id, false, q.urls); }, notMoved},
      {"true with an empty list", [](const auto& q, auto& r) { r.finished(q.id, true, {}); }, notMoved},
      {"true with another path", [](const auto& q, auto& r) { r.finished(q.id, true, {"/elsewhere/A.plugin"}); },
       notMoved},
      {"helper not reachable", [](const auto& q, auto& r) { r.installFail(q.id, "3"); }, pages::helperFailureMessage("3")},
      {"no authentication agent", [](const auto& q, auto& r) { r.installFail(q.id, "1022"); },
       pages::helperFailureMessage("1022")},
  };
  showCategory(kPlugins);
  const std::string before = homePath(".mozilla/plugins/A.plugin").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRelay relay(c.answer);
    useRelay(relay);
    dialogs_.shown.clear();
    top()->moveFile(row("A.plugin"));
    ASSERT_TRUE(waitFor([&] { return !dialogs_.shown.empty(); }));
    EXPECT_EQ(dialogs_.shown[0].text.message.toStdString(), c.message);
    EXPECT_EQ(top()->detailDD()->nodeAt(row("A.plugin"))->url.path(), before);
    EXPECT_FALSE(top()->isMoving(top()->detailDD()->nodeAt(row("A.plugin"))));
  }
}

TEST_F(ExtensionsPages, APressDuringThatItemsMoveIsIgnored) {
  std::mutex mutex;
  std::vector<ScriptedRelay::Request> held;
  ScriptedRelay relay([&](const ScriptedRelay::Request& q, ScriptedRelay&) {
    std::lock_guard lock(mutex);
    held.push_back(q);
  });
  useRelay(relay);
  showCategory(kPlugins);
  top()->moveFile(row("A.plugin"));
  top()->moveFile(row("A.plugin"));
  top()->moveFile(row("AA.plugin"));
  ASSERT_TRUE(waitFor([&] { return relay.requests().size() == 2; }));
  settle();
  EXPECT_EQ(relay.requests().size(), 2u);
  EXPECT_TRUE(top()->isMoving(top()->detailDD()->nodeAt(row("A.plugin"))));
}

TEST_F(ExtensionsPages, CategoryRowKeptAcrossLeavingAndReScan) {
  showCategory(2);
  openModule(2);
  openDetail(kExtensions);
  EXPECT_EQ(top()->categoryRow(), 2);
  EXPECT_EQ(top()->categoryTableView()->selectionModel()->currentIndex().row(), 2);

  extensionsBar()->reScanAction();
  ASSERT_TRUE(waitFor([&] { return shownPages().first == "Extensions Detail"; }));
  EXPECT_EQ(top()->categoryRow(), 2);
  EXPECT_EQ(top()->categoryTableView()->selectionModel()->currentIndex().row(), 2);
  EXPECT_EQ(extensionsBar()->rescanBtn()->text(), "Re-Scan");

  extensionsBar()->backClick();
  settle();
  EXPECT_EQ(shownPages(), std::make_pair(std::string("Extensions Overview"), std::string("Extensions Overview")));
}

}  // namespace
