#pragma once
// What the real-browser tests share: a temporary home and system, a folder of
// local pages, the driver that has the real Chromium or Firefox ESR make,
// reopen or crash a profile there, the Privacy module in the catalogue, and
// the scan and the checks the Privacy page makes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "browsers/program_run.h"
#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/resources/bundle.h"
#include "privacy/privacy_probes.h"
#include "privacy/privacy_service.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace browsertest {

namespace fs = std::filesystem;
using privacy::PrivacyService;
using Kind = PrivacyService::BowserList;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;
using privacytest::privacyCatalogue;

class BrowsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::dispatch::drainMain();
    env_.unset("XDG_CONFIG_HOME");  // the browsers' own default places below the home
    platform::Bundle::setMainResourcePathForTesting((fs::path(SWEEPORA_SOURCE_DIR) / "resources").string());
    PrivacyService::resetStorePathsForTesting();
    model::AppModuleService::setAppModulesForTesting(privacyCatalogue());
    writeSite();
  }
  void TearDown() override {
    platform::dispatch::drainMain();
    model::AppModuleService::resetForTesting();
    PrivacyService::resetStorePathsForTesting();
    platform::Bundle::setMainResourcePathForTesting("");
  }

  fs::path home() const { return system_.home(); }
  fs::path site() const { return system_.dir().path() / "site"; }
  std::string pageURL(const std::string& name) const { return "file://" + (site() / name).string(); }

  void writeSite() {
    fs::create_directories(site());
    for (const char* name : {"kept", "secret", "marked"})
      std::ofstream(site() / (std::string(name) + ".html"))
          << "<html><head><title>" << name << " page</title></head><body>" << name << "</body></html>";
    std::ofstream(site() / "download.html")
        << "<html><body><a id=\"get\" href=\"file.bin\" download>get</a></body></html>";
    std::ofstream(site() / "file.bin", std::ios::binary) << std::string(3000, '\x5a');
  }

  // The driver with the browser; the test fails with its output when it does.
  void drive(const std::string& browser, const std::string& action, const Strings& more = {}) {
    Strings args{"/usr/bin/python3", (fs::path(SWEEPORA_SOURCE_DIR) / "tests/browsers/browser_driver.py").string(),
                 browser, action, site().string()};
    args.insert(args.end(), more.begin(), more.end());
    const ProgramRun run = runProgram(
        args, {"HOME=" + home().string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "TMPDIR=" + system_.dir().str()});
    ASSERT_EQ(run.status, 0) << browser << " " << action << " failed:\n" << run.output;
  }

  // The Privacy scan as the overview page runs it, on a global queue.
  void scan() {
    auto done = std::make_shared<bool>(false);
    platform::dispatch::globalQueue()->async(
        [done] { PrivacyService::scan([](const std::string&, int64_t) {}, [](float) {}, [done] { *done = true; }); });
    ASSERT_TRUE(platform::dispatch::runMainUntil([&] { return *done; }, 60s));
    platform::dispatch::drainMain();
  }

  model::Category& category(size_t ci) {
    return (*model::AppModuleService::appModules()[PrivacyService::moduleIndex].categories)[ci];
  }
  model::FolderInfoPtr kindNode(size_t ci, Kind kind) {
    for (const auto& n : category(ci).files)
      if (n->name == PrivacyService::rawValue(kind)) return n;
    return nullptr;
  }
  // Checks the whole kind; false when the scan listed nothing of it.
  bool checkKind(size_t ci, Kind kind) {
    const auto node = kindNode(ci, kind);
    if (!node || node->children.empty()) return false;
    model::AppModuleService::updateState(model::kChecked, PrivacyService::moduleIndex, static_cast<int64_t>(ci),
                                         node->findex, -1);
    return true;
  }
  // Checks the entries whose name holds `text`; how many.
  int checkEntries(size_t ci, Kind kind, const std::string& text) {
    const auto node = kindNode(ci, kind);
    if (!node) return 0;
    int checked = 0;
    for (size_t i = 0; i < node->children.size(); ++i) {
      if (node->children[i]->name.find(text) == std::string::npos) continue;
      model::AppModuleService::updateState(model::kChecked, PrivacyService::moduleIndex, static_cast<int64_t>(ci),
                                           node->findex, static_cast<int64_t>(i));
      ++checked;
    }
    return checked;
  }

  testsupport::FakeSystem system_;
  testsupport::ScopedEnv env_;
};

}  // namespace browsertest
