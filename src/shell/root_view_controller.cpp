#include "shell/root_view_controller.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QThread>

#include "model/app_module_service.h"
#include "platform/resources/bundle.h"
#include "settings/setting_info.h"
#include "settings/switch_language_service.h"
#include "settings/ui_info.h"
#include "settings/widgets/ui_util.h"
#include "shell/launch_window.h"
#include "shell/left_table_view_controller.h"
#include "shell/main_menu.h"
#include "shell/right_split_controller.h"

namespace shell {
namespace {

bool isEnglishOnlyEdition(const std::string& fileName) {
  return fileName.find("Brisvane") != std::string::npos || fileName.find("Sweepora") != std::string::npos;
}

}  // namespace

RootViewController::RootViewController(QWidget* parent) : ViewController(parent), row_(new QHBoxLayout(this)) {
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
}

RootViewController::~RootViewController() {
  if (languageObserver_ != 0) platform::NotificationCenter::defaultCenter().removeObserver(languageObserver_);
}

const std::map<std::string, int64_t, std::less<>>& RootViewController::chilrenDict() {
  static const std::map<std::string, int64_t, std::less<>> table = {{"LeftController", 0}, {"RightController", 1}};
  return table;
}

void RootViewController::addSide(ViewController* side) {
  addChildViewController(side);
  // The sidebar keeps its width; the pages take the rest.
  row_->addWidget(side, childViewControllers().size() == 1 ? 0 : 1);
}

QMainWindow* RootViewController::mainWindow() const { return qobject_cast<QMainWindow*>(window()); }

void RootViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  settings::SwitchLanguageService::initUserLanguage();
  languageObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      model::AppModuleService::fileName() + "changeLanguage", [this](const platform::Notification&) {
        if (QThread::currentThread() == thread()) {
          changeLanguages();
        } else {
          QMetaObject::invokeMethod(this, &RootViewController::changeLanguages, Qt::QueuedConnection);
        }
      });
}

void RootViewController::viewDidAppear() {
  ViewController::viewDidAppear();
  if (isEnglishOnlyEdition(model::AppModuleService::fileName())) {
    setLanguage();
    auto distribution = platform::Bundle::main().infoString("DistributionName");
    if (distribution && distribution->find("abc") != std::string::npos) setMenus();
  }
  setWindowWithoutTitle();
  if (!appearedOnce_) {
    appearedOnce_ = true;
    QMetaObject::invokeMethod(this, &RootViewController::showLaunchWindow, Qt::QueuedConnection);
  }
}

void RootViewController::setLanguage() {
  if (QMainWindow* window = mainWindow()) hideMenuItems(*window->menuBar(), "Configure", "Language");
}

void RootViewController::setMenus() {
  if (QMainWindow* window = mainWindow()) hideMenuItems(*window->menuBar(), "Help", "Product Page");
}

// The window manager draws the title bar here; a client cannot make it
// transparent or put its content under it without dropping the decorations,
// and with them moving and resizing. So the window keeps its title bar and
// shows the product name in it.
void RootViewController::setWindowWithoutTitle() {
  if (QWidget* window = this->window(); window != this)
    window->setWindowTitle(QString::fromStdString(settings::SettingInfo::localizedValueOf("product_name")));
}

void RootViewController::showLaunchWindow() {
  const std::string fileName = model::AppModuleService::fileName();
  if (fileName == "Sweepora" || fileName == "Brisvane") return;
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  // The launch window takes the main window's place until the user launches.
  if (QWidget* window = this->window(); window != this) window->hide();
  std::unique_ptr<QDialog> launch = instantiateLaunchWindow();
  launch->exec();
}

void RootViewController::changeLanguages() {
  LeftTableViewController::setLanguageBundle(settings::SwitchLanguageService::getBundle());
  auto* left = childViewController(0);
  auto* sidebar = left ? qobject_cast<LeftTableViewController*>(left->childViewController(0)) : nullptr;
  if (sidebar != nullptr) {
    sidebar->reloadData();
    sidebar->moduleView()->selectRowInCode(0);
    QLabel* brand = sidebar->brandTitle();
    brand->setText(QString::fromStdString(settings::SettingInfo::localizedValueOf("product_name")));
    settings::UIUtil::setTextAttribute(brand, settings::UIInfo::nsMyUI("logo_text_font"), Qt::AlignLeft);
  }
  if (QMainWindow* window = mainWindow()) {
    retranslateMainMenu(*window->menuBar());
    setWindowWithoutTitle();
  }
  // Every window (the popover's page too, which may be open now) hears of
  // it: widgets that keep a text from when they were made set it again, and
  // everything painted is painted again.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window, &change);
  }

  const int64_t row = sidebar != nullptr ? sidebar->currentRow() : 0;
  const auto& status = RightSplitController::viewStatusDict();
  auto it = status.find("System Status");
  const bool statusDetail = it != status.end() && it->second != 0;
  if (row != 0 || statusDetail) {
    if (sidebar != nullptr) sidebar->convertToNewView(0, 0);
    return;
  }
  // Already on "System Status Overview": its bottom page re-reads its texts.
  auto* split = qobject_cast<RightSplitController*>(childViewController(1));
  auto* bottom = split ? qobject_cast<RightBottomTabSwitchController*>(split->childViewController(1)) : nullptr;
  if (ViewController* page = bottom ? bottom->childViewController(0) : nullptr) page->viewWillAppear();
}

}  // namespace shell
