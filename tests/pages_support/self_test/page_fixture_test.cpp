// The harness itself: the world a PageFixture sets up, the statics it puts
// back, and the other-edition bundle.
#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "cleaning/xpc_util.h"
#include "duplicates/duplicate_service.h"
#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "model/module_index.h"
#include "shell/clean_done_hand_over.h"
#include "pages_support/fixture_bundle.h"
#include "pages_support/page_fixture.h"
#include "pages_support/page_statics.h"
#include "platform/core/dispatch.h"
#include "platform/fs/system_path.h"
#include "settings/setting_info.h"
#include "shell/right_split_controller.h"
#include "support/cleaning/scripted_relay.h"

namespace {

using pagetest::PageFixture;
namespace module_index = model::module_index;

// Records how one helper request ended.
class RequestEnd final : public cleaning::DeleteFilesProgressProtocol {
 public:
  void installFail(const std::string&) override { ended = true; }
  void processed(const std::string& url, int64_t) override { done.push_back(url); }
  void finished(bool ok, const std::vector<std::string>& failed) override {
    result = ok, errors = failed, ended = true;
  }
  std::atomic<bool> ended{false};
  bool result = true;
  std::vector<std::string> done, errors;
};

class PageFixtureTest : public PageFixture {};

TEST_F(PageFixtureTest, SetsUpAnOffscreenWorldWithFakes) {
  EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
  EXPECT_EQ(platform::homeDirectory(), home().string());
  EXPECT_EQ(platform::systemPath("/var/log"), (root() / "var" / "log").string());
  EXPECT_EQ(&pages::Dialogs::current(), &dialogs_);
  EXPECT_EQ(&pages::Workspace::current(), &workspace_);

  // Main-queue work runs on Qt's loop, as in the application.
  bool ran = false;
  platform::dispatch::globalQueue()->async([&ran] { platform::dispatch::mainQueue()->async([&ran] { ran = true; }); });
  EXPECT_TRUE(waitFor([&] { return ran; }));

  // Links reach the fake workspace, not a browser.
  QDesktopServices::openUrl(QUrl("https://example.org/x"));
  ASSERT_EQ(workspace_.opened.size(), 1u);
  EXPECT_EQ(workspace_.opened[0].toString(), "https://example.org/x");
}

TEST_F(PageFixtureTest, HelperRequestsAreRefusedUnlessTheTestGivesARelay) {
  auto refused = std::make_shared<RequestEnd>();
  cleaning::XPCUtil::main().operationFiles({"file:///x/a"}, refused, 1);
  ASSERT_TRUE(waitFor([&] { return refused->ended.load(); }));
  EXPECT_FALSE(refused->result);
  EXPECT_EQ(refused->errors, std::vector<std::string>{"file:///x/a"});

  testsupport::ScriptedRelay relay(testsupport::helperRemovesAll());
  useRelay(relay);
  auto removed = std::make_shared<RequestEnd>();
  cleaning::XPCUtil::main().operationFiles({"file:///x/b"}, removed, 1);
  ASSERT_TRUE(waitFor([&] { return removed->ended.load(); }));
  EXPECT_TRUE(removed->result);
  EXPECT_EQ(removed->done, std::vector<std::string>{"file:///x/b"});
  ASSERT_EQ(relay.requests().size(), 1u);
  EXPECT_EQ(relay.requests()[0].urls, std::vector<std::string>{"file:///x/b"});
}

TEST_F(PageFixtureTest, ResetPutsEveryStaticBack) {
  model::AppModuleService::appModules()[module_index::kJunkFile].title = "changed";
  metrics::SystemStatusService::scanDict()["Junk File"] = -1;
  metrics::SystemStatusService::scanStatus() = 1;
  metrics::SystemStatusService::setModuleScansForTesting({});
  shell::RightSplitController::viewStatusChangeStatus("Junk File Detail");
  shell::CleanDoneHandOver::moduleIndex = 3;
  shell::CleanDoneHandOver::cleanSize = 99;
  duplicates::DuplicateService::setSize(1);

  pagetest::resetPageStatics();

  EXPECT_EQ(model::AppModuleService::appModules()[module_index::kJunkFile].title, "Junk File");
  EXPECT_EQ(metrics::SystemStatusService::scanDict().at("Junk File"), 0);
  EXPECT_EQ(metrics::SystemStatusService::scanStatus(), 0);
  EXPECT_EQ(shell::RightSplitController::modulePageName(module_index::kJunkFile), "Junk File Overview");
  EXPECT_EQ(shell::CleanDoneHandOver::moduleIndex, 0);
  EXPECT_EQ(shell::CleanDoneHandOver::cleanSize, 0);
  EXPECT_NE(duplicates::DuplicateService::size(), 1);
}

TEST_F(PageFixtureTest, FixtureBundleIsTheShippedBundleAsAnotherEdition) {
  const std::string productName = settings::SettingInfo::valueOf("product_name");
  {
    pagetest::FixtureBundle ostrana("Ostrana");
    EXPECT_EQ(model::AppModuleService::fileName(), "Ostrana");
    EXPECT_EQ(model::AppModuleService::appModules().size(), static_cast<size_t>(module_index::kCount));
    EXPECT_EQ(settings::SettingInfo::valueOf("product_name"), productName);  // the renamed table
    EXPECT_TRUE(std::filesystem::exists(ostrana.path() / "OstranaUI.plist"));
  }
  EXPECT_EQ(model::AppModuleService::fileName(), "Sweepora");
}

}  // namespace
