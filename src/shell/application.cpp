#include "shell/application.h"

#include <QApplication>

#include "model/app_module_service.h"
#include "platform/gui/pictures.h"
#include "shell/bundle_image.h"
#include "shell/main_storyboard.h"

namespace shell {

Application::~Application() {
  windowController.reset();
  delegate.reset();
  mainQueue.reset();
}

std::unique_ptr<Application> launchApplication(std::unique_ptr<StatusItem> statusItem, AppDelegate::Options options) {
  // Before the first picture is made: icons look their names up in the theme.
  platform::gui::useInstalledIconTheme();
  auto app = std::make_unique<Application>();
  app->mainQueue = std::make_unique<MainQueueBridge>();
  app->delegate = std::make_unique<AppDelegate>(std::move(statusItem), std::move(options));
  app->windowController = instantiateMainWindow(*app->delegate);
  app->windowController->showWindow();
  app->delegate->applicationDidFinishLaunching();
  return app;
}

int applicationMain(int argc, char** argv, PageCatalog pages) {
  QApplication qtApp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sweepora"));
  QApplication::setDesktopFileName(QStringLiteral("sweepora"));
  auto app = launchApplication(makeTrayStatusItem(), {.pages = std::move(pages)});
  QApplication::setWindowIcon(bundleIcon("AppIcon"));
  const int result = QApplication::exec();
  app.reset();
  return result;
}

}  // namespace shell
