#include "pages_support/page_fixture.h"

#include <QApplication>

#include "cleaning/xpc_util.h"
#include "pages_support/event_loop.h"
#include "pages_support/page_statics.h"
#include "platform/core/dispatch.h"
#include "platform/resources/bundle.h"
#include "platform/resources/user_defaults.h"
#include "platform/services/analytics.h"
#include "shell/tab_switch_controller.h"
#include "support/cleaning/scripted_relay.h"

namespace pagetest {
namespace {

// The product's slide length, put back after each test.
constexpr int kSlideMs = 250;

}  // namespace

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
  refuseHelperRequests();
}

PageFixture::~PageFixture() {
  refuseHelperRequests();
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
  return runEventsUntil(done, timeout);
}

void PageFixture::settle(std::chrono::milliseconds time) { runEventsFor(time); }

}  // namespace pagetest
