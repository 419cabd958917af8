#pragma once
// The world of one offscreen page test:
// - the process's QApplication (offscreen unless the environment names
//   another platform) with the platform's main queue joined to its event
//   loop, as the application runs it;
// - a fake home folder and system root, user defaults and usage log in a
//   temporary folder, and the shipped bundle from the source tree;
// - every static of the pages and the layers below them reset at both ends;
// - FakeDialogs and FakeWorkspace installed, so no alert blocks and nothing
//   starts; clean requests meant for the root helper are refused unless a
//   test gives a relay of its own (useRelay);
// - page switches at once (no slides).
// Derive tests from it (TEST_F). Main thread only.
#include <chrono>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "pages_support/fake_dialogs.h"
#include "pages_support/fake_workspace.h"
#include "settings/qt_app.h"
#include "shell/main_queue_bridge.h"
#include "support/temp_dir.h"

namespace testsupport {
class ScriptedRelay;
}

namespace pagetest {

class PageFixture : public ::testing::Test {
 private:
  // First, so the fakes below find the application and the main queue.
  static bool takeMainQueue();
  QApplication* app_ = settingstest::ensureQtApp();
  bool mainQueueTaken_ = takeMainQueue();
  testsupport::FakeSystem system_;
  shell::MainQueueBridge mainQueue_;

 protected:
  PageFixture();
  ~PageFixture() override;

  std::filesystem::path home() const { return system_.home(); }
  std::filesystem::path root() const { return system_.root(); }
  const testsupport::TempDir& dir() const { return system_.dir(); }
  std::string logPath() const;

  // Clean requests for the root helper go to `relay` from now on, until the
  // test ends.
  void useRelay(testsupport::ScriptedRelay& relay);

  // Runs Qt (and with it the main queue) until `done` holds; false after
  // `timeout`.
  static bool waitFor(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Runs whatever is queued now (and what that queues) for a short while.
  static void settle(std::chrono::milliseconds time = std::chrono::milliseconds(20));

  FakeDialogs dialogs_;
  FakeWorkspace workspace_;
};

}  // namespace pagetest
