#pragma once
// The world of one status-page test: the shipped bundle, a temporary home,
// a copy of a recorded host tree as the system root (so a test may change
// its figures), the platform's main queue joined to Qt's event loop and a
// clock the test moves by hand.
#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>

#include <gtest/gtest.h>

#include "fixtures/host/host_fixtures.h"
#include "manual_clock.h"
#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "pages_support/event_loop.h"
#include "platform/core/dispatch.h"
#include "platform/fs/system_path.h"
#include "platform/resources/bundle.h"
#include "settings/qt_app.h"
#include "shell/main_queue_bridge.h"
#include "support/temp_dir.h"

namespace statustest {

class StatusTest : public ::testing::Test {
 protected:
  StatusTest() {
    platform::Bundle::setMainResourcePathForTesting(std::string(SWEEPORA_SOURCE_DIR) + "/resources");
    platform::dispatch::drainMain();
    model::LanguageBundle::set(std::nullopt);
  }
  ~StatusTest() override {
    platform::setSystemRootForTesting(system_.root().string());
    platform::Bundle::setMainResourcePathForTesting("");
  }

  // A copy of the recorded tree becomes the system root.
  std::filesystem::path useHost(const std::string& name) {
    const auto root = system_.dir().path() / ("host-" + name);
    std::filesystem::copy(hostfixtures::tree(name), root, std::filesystem::copy_options::recursive);
    platform::setSystemRootForTesting(root.string());
    return root;
  }

  static void write(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::trunc) << content;
  }

  // Runs Qt and the main queue until `done` holds (at most a few seconds).
  template <class Pred>
  bool waitFor(Pred done, int timeoutMs = 5000) {
    return pagetest::runEventsUntil(done, std::chrono::milliseconds(timeoutMs));
  }

  QApplication* app_ = settingstest::ensureQtApp();
  testsupport::FakeSystem system_;
  shell::MainQueueBridge mainQueue_;
  ManualClock clock_;
};

}  // namespace statustest
