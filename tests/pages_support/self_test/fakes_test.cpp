// The stand-ins page tests drive: scripted dialogs, the recording workspace,
// scripted module scans and catalogues written in code.
#include <filesystem>

#include <gtest/gtest.h>

#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "model/module_index.h"
#include "pages_support/catalogue_builder.h"
#include "pages_support/page_fixture.h"
#include "pages_support/scripted_scans.h"
#include "platform/core/dispatch.h"

namespace {

using pagetest::FileSpec;
using pagetest::PageFixture;
using metrics::SystemStatusService;
namespace module_index = model::module_index;

class FakesTest : public PageFixture {};

TEST_F(FakesTest, DialogsAnswerFromTheScriptAndRecordWhatWasAsked) {
  dialogs_.answers = {1};
  pages::DialogText confirm{"Confirmation", "Are you sure?", {"Confirm", "Cancel"}, "AppIcon"};
  EXPECT_EQ(pages::Dialogs::current().runModal(nullptr, confirm), 1);
  EXPECT_EQ(pages::Dialogs::current().runModal(nullptr, {"ERROR", "gone", {"OK"}, {}}), 0);  // the default
  EXPECT_EQ(dialogs_.titles(), (std::vector<QString>{"Confirmation", "ERROR"}));
  EXPECT_EQ(dialogs_.shown[0].text.buttons, (std::vector<QString>{"Confirm", "Cancel"}));
  EXPECT_EQ(dialogs_.shown[0].text.icon, "AppIcon");

  // The folder chooser answers later, like the window-modal one.
  dialogs_.folders = {QString("/picked")};
  std::vector<std::optional<QString>> answers;
  pages::Dialogs::current().chooseFolder(nullptr, "/start", [&](auto path) { answers.push_back(path); });
  pages::Dialogs::current().chooseFolder(nullptr, "/again", [&](auto path) { answers.push_back(path); });
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[0], QString("/picked"));
  EXPECT_EQ(answers[1], std::nullopt);
  EXPECT_EQ(dialogs_.folderStarts, (std::vector<QString>{"/start", "/again"}));
}

TEST_F(FakesTest, WorkspaceRecordsAndAnswersLikeTheProductUnlessScripted) {
  const std::string file = dir().writeFile("here.txt").string();
  const std::string gone = (dir().path() / "gone.txt").string();
  pages::Workspace& workspace = pages::Workspace::current();
  EXPECT_TRUE(workspace.revealFile(file));
  EXPECT_FALSE(workspace.revealFile(gone));
  workspace_.result = false;
  EXPECT_FALSE(workspace.revealFile(file));
  EXPECT_EQ(workspace_.revealed, (std::vector<std::string>{file, gone, file}));
}

TEST_F(FakesTest, ScriptedScanReportsOnTheMainQueueAndEndsWhenTold) {
  pagetest::ScriptedScans scans;
  scans.script(module_index::kJunkFile, pagetest::ScriptedScans::evenSteps(3));
  std::vector<std::string> texts;
  float sum = 0;
  bool offMain = false, done = false;
  platform::dispatch::globalQueue()->async([&] {
    SystemStatusService::scanModule(
        module_index::kJunkFile,
        [&](const std::string& text, int64_t) { texts.push_back(text), offMain |= !platform::dispatch::isMainThread(); },
        [&](float increment) { sum += increment; }, [&] { done = true; });
  });
  ASSERT_TRUE(waitFor([&] { return texts.size() == 3; }));
  settle();
  EXPECT_FALSE(done);
  EXPECT_TRUE(SystemStatusService::isScanning(module_index::kJunkFile));
  EXPECT_TRUE(scans.running(module_index::kJunkFile));
  EXPECT_EQ(sum, 1.0f);
  EXPECT_FALSE(offMain);

  scans.finish(module_index::kJunkFile);
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_FALSE(SystemStatusService::isScanning(module_index::kJunkFile));
  EXPECT_EQ(scans.starts(module_index::kJunkFile), 1);

  // Told to end before it starts: it ends at its start.
  done = false;
  scans.finish(module_index::kJunkFile);
  platform::dispatch::globalQueue()->async(
      [&] { SystemStatusService::scanModule(module_index::kJunkFile, {}, {}, [&] { done = true; }); });
  EXPECT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(scans.starts(module_index::kJunkFile), 2);

  // A module without a script has no scan.
  EXPECT_EQ(SystemStatusService::scanModule(module_index::kClutter, {}, {}, {}),
            SystemStatusService::ModuleScanStart::none);
}

TEST_F(FakesTest, CatalogueBuilderWritesModulesCategoriesAndFiles) {
  const auto folder = dir().path() / "tree";
  pagetest::CatalogueBuilder()
      .onDisk(folder)
      .module(module_index::kJunkFile)
      .category("User Cache", {{.name = "a.log", .size = 10, .checked = 1},
                               {.name = "thumbs", .children = {{.name = "1.png", .size = 3}, {.name = "2.png", .size = 4}}}})
      .category("Empty")
      .noCategories(module_index::kClutter)
      .install();

  const auto& modules = model::AppModuleService::appModules();
  ASSERT_EQ(modules.size(), static_cast<size_t>(module_index::kCount));
  EXPECT_EQ(modules[module_index::kJunkFile].title, "Junk File");  // the bundle's texts stay
  EXPECT_FALSE(modules[module_index::kClutter].categories.has_value());
  EXPECT_TRUE(modules[module_index::kLargeAndOldFile].categories.has_value());

  const auto& categories = *modules[module_index::kJunkFile].categories;
  ASSERT_EQ(categories.size(), 2u);
  const model::Category& cache = categories[0];
  EXPECT_EQ(cache.title, "User Cache");
  EXPECT_EQ(cache.size, 17);
  EXPECT_EQ(cache.state, model::kPartlyChecked);
  ASSERT_EQ(cache.files.size(), 2u);
  EXPECT_EQ(cache.files[1]->findex, 1);
  EXPECT_TRUE(cache.files[1]->isFolder);
  EXPECT_EQ(cache.files[1]->size, 7);
  EXPECT_EQ(cache.files[1]->children[1]->url.path(), (folder / "User Cache" / "thumbs" / "2.png").string());
  EXPECT_EQ(std::filesystem::file_size(folder / "User Cache" / "a.log"), 10u);
  EXPECT_EQ(std::filesystem::file_size(folder / "User Cache" / "thumbs" / "1.png"), 3u);
  EXPECT_EQ(categories[1].state, model::kUnchecked);
  EXPECT_TRUE(categories[1].files.empty());
}

}  // namespace
