#include "shell/app_delegate.h"

#include <array>
#include <iostream>
#include <string_view>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QStyle>

#include "metrics/system_info.h"
#include "model/app_module_service.h"
#include "platform/core/notification_center.h"
#include "platform/gui/workspace.h"
#include "platform/resources/user_defaults.h"
#include "platform/services/analytics.h"
#include "platform/services/crash_reporter.h"
#include "settings/setting_info.h"
#include "settings/switch_language_service.h"
#include "settings/usage_event.h"
#include "shell/bundle_image.h"
#include "shell/main_window_controller.h"
#include "shell/page_factory.h"

namespace shell {
namespace {

// Menu titles of the interface languages, compared exactly and in order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kLanguages{{
    {"English", "en"},
    {"日本語", "ja"},
    {"Français", "fr"},
    {"Español", "es"},
    {"Deutsch", "de"},
    {"繁體中文", "zh-Hant"},
}};

// The click on the tray icon that made the application inactive, and so
// closed the popover, reaches the icon just after: it must not reopen it.
constexpr qint64 kClosingClickMs = 300;

}  // namespace

AppDelegate::AppDelegate(std::unique_ptr<StatusItem> statusItem, Options options)
    : statusItem_(std::move(statusItem)),
      popover_(std::make_unique<Popover>()),
      dockMenu_(std::make_unique<QMenu>(QStringLiteral("MyMenu"))),
      options_(std::move(options)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
  if (options_.crashReporting) platform::installCrashReporter();
  checkFirstTimeLaunch();

  if (QMenu* menu = applicationDockMenu()) menu->addAction(QStringLiteral("abc"));

  const bool tray = statusItem_->hasButton();
  if (tray) {
    statusItem_->setImage(bundleIcon("Status", qApp->style()->standardIcon(QStyle::SP_ComputerIcon)));
    statusItem_->setAction([this] { togglePopover(nullptr); });
    statusItem_->setMenu(dockMenu_.get());
  }
  // With nothing left on screen to bring the window back, closing it quits.
  QApplication::setQuitOnLastWindowClosed(!tray);

  if (options_.pages.statusPage) popover_->setContentViewController(options_.pages.statusPage());

  eventMonitor_ = std::make_unique<EventMonitor>([this] {
    if (!popover_->isShown()) return;
    closePopover(nullptr);
    closedByMonitor_.start();
  });
  eventMonitor_->start();
}

void AppDelegate::checkFirstTimeLaunch() {
  auto& defaults = platform::UserDefaults::standard();
  if (defaults.boolean("HasLaunchedOnce")) return;
  // Stored first: the step runs once per user, whatever happens next.
  defaults.set("HasLaunchedOnce", true);
  if (platform::gui::openWebLink(settings::SettingInfo::valueOf("install_link")))
    std::cout << "successfully opened" << std::endl;
  platform::analytics::logEvent("First Launch", {{"model", metrics::System::model()}});
}

void AppDelegate::showPopover(QObject* /*sender*/) {
  if (statusItem_->hasButton()) popover_->showRelativeTo(statusItem_->buttonGeometry());
}

void AppDelegate::closePopover(QObject* sender) { popover_->performClose(sender); }

void AppDelegate::togglePopover(QObject* sender) {
  if (popover_->isShown()) {
    closePopover(sender);
    return;
  }
  if (closedByMonitor_.isValid() && closedByMonitor_.elapsed() < kClosingClickMs) return;
  showPopover(sender);
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
  if (!hasVisibleWindows) mainWindowController::bringMainWindowsToFront();
  return true;
}

void AppDelegate::openLink(const char* settingsKey) {
  // A language may carry its own address for a link.
  if (platform::gui::openWebLink(settings::SettingInfo::localizedValueOf(settingsKey)))
    std::cout << "successfully opened" << std::endl;
}

void AppDelegate::supportAction(QObject*) { openLink("support_link"); }
void AppDelegate::homeAction(QObject*) { openLink("home_link"); }
void AppDelegate::productAction(QObject*) { openLink("product_link"); }
void AppDelegate::helpAction(QObject*) { openLink("help_link"); }
void AppDelegate::feedbackAction(QObject*) { openLink("feedback_link"); }
void AppDelegate::checkForUpdateAction(QObject*) { openLink("checkForUpdate_link"); }
void AppDelegate::fackbookAction(QObject*) { openLink("facebook_link"); }
void AppDelegate::buyAction(QObject*) { openLink("buy_link"); }

void AppDelegate::languageAction(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  if (item == nullptr) return;
  if (lastMenuItem_) lastMenuItem_->setChecked(false);
  lastMenuItem_ = item;
  const std::string title = item->text().toStdString();
  for (const auto& [language, code] : kLanguages) {
    if (title == language) {
      settings::SwitchLanguageService::setUserLanguage(code);
      break;
    }
  }
  item->setChecked(true);
  platform::NotificationCenter::defaultCenter().post(model::AppModuleService::fileName() + "changeLanguage");
  settings::UsageReporter::report(settings::UsageEvent::languageButton,
                                  settings::UsageEvent::getLanguageButtonName(title));
}

void AppDelegate::configureAction(QObject* /*sender*/) {
  if (!options_.pages.configureWindow) return;
  std::unique_ptr<QDialog> window(options_.pages.configureWindow());
  window->setWindowModality(Qt::ApplicationModal);
  window->exec();
}

}  // namespace shell
