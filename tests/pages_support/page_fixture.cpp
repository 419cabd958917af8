#include "pages_support/page_fixture.h"

#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include "cleaning/xpc_util.h"
#include "pages_support/page_statics.h"
#include "platform/services/analytics.h"
#include "platform/resources/bundle.h"
#include "platform/core/dispatch.h"
#include "platform/resources/user_defaults.h"
#include "shell/tab_switch_controller.h"
#include "support/cleaning/scripted_relay.h"

namespace pagetest {
namespace {

// The product's slide length, put back after each test.
constexpr int kSlideMs = 250;

// Refuses every connection, so a clean meant for the root helper ends as
// failed instead of starting the real relay.
cleaning::XPCServiceConnector refusingConnector() {
  return [](const std::string&, std::shared_ptr<cleaning::XPCServiceChannel::Events>)
             -> std::shared_ptr<cleaning::XPCServiceChannel> { return nullptr; };
}

}  // namespace

QApplication* ensureApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "page_tests";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);  // never deleted: Qt tears down at exit
}

bool PageFixture::takeMainQueue() {
  platform::dispatch::drainMain();  // this thread owns the main queue
  return true;
}

PageFixture::PageFixture() {
  platform::Bundle::setMainResourcePathForTesting(std::string(SWEEPORA_SOURCE_DIR) + "/resources");
  platform::UserDefaults::setStandardFileForTesting((system_.dir().path() / "config" / "defaults.plist").string());
  platform::analytics::setLogFileForTesting(logPath());
  resetPageStatics();
  shell::TabSwitchController::setAnimationDuration(0);
  pages::Dialogs::setCurrentForTesting(&dialogs_);
  pages::Workspace::setCurrentForTesting(&workspace_);
  cleaning::XPCUtil::main().setConnectorForTesting(refusingConnector());
}

PageFixture::~PageFixture() {
  cleaning::XPCUtil::main().setConnectorForTesting(refusingConnector());
  // What pages posted on their way out runs while the fakes still answer.
  settle();
  pages::Workspace::setCurrentForTesting(nullptr);
  pages::Dialogs::setCurrentForTesting(nullptr);
  shell::TabSwitchController::setAnimationDuration(kSlideMs);
  resetPageStatics();
  platform::Bundle::setMainResourcePathForTesting("");
  platform::UserDefaults::setStandardFileForTesting("");
  platform::analytics::setLogFileForTesting("");
}

std::string PageFixture::logPath() const { return (system_.dir().path() / "data" / "analytics.log").string(); }

void PageFixture::useRelay(testsupport::ScriptedRelay& relay) {
  cleaning::XPCUtil::main().setConnectorForTesting(relay.connector());
}

bool PageFixture::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::usleep(500);  // what is awaited may happen on another thread
  }
  return true;
}

void PageFixture::settle(std::chrono::milliseconds time) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < time.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(500);
  }
}

}  // namespace pagetest
