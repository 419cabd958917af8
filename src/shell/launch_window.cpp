#include "shell/launch_window.h"

#include <iostream>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/core/log_util.h"
#include "platform/gui/workspace.h"
#include "settings/setting_info.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/bundle_image.h"
#include "shell/main_window_controller.h"
#include "shell/widget_style.h"

namespace shell {
namespace {

using settings::SettingInfo;
using settings::UIInfo;
using settings::UIUtil;

using settings::L;
QString localizedSetting(const char* key) { return QString::fromStdString(SettingInfo::localizedValueOf(key)); }

// An application-modal alert with one OK button that does not block the
// caller; it deletes itself when dismissed.
void openAlert(QWidget* parent, const QString& message, const QString& informative) {
  auto* alert = new QMessageBox(parent);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::ApplicationModal);
  alert->setText(message);
  alert->setInformativeText(informative);
  QPixmap icon = bundleImage("AppIcon");
  if (!icon.isNull()) alert->setIconPixmap(icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  alert->addButton(L("OK"), QMessageBox::AcceptRole);
  alert->open();
}

// "success" read as an integer: 1 for the number 1 and for true, which a
// server may send for the same answer.
bool subscribed(const NetworkUtil::Reply& result) {
  if (!result.is_object()) return false;
  auto it = result.find("success");
  if (it == result.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number_integer()) return it->get<int64_t>() == 1;
  if (it->is_number_float()) return it->get<double>() == 1.0;
  return false;
}

// Closing the window is taken as Launch, so the main window comes back.
class LaunchWindow : public QDialog {
 public:
  LaunchWindow() : controller_(new LaunchController(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controller_);
    controller_->loadViewIfNeeded();
  }
  void reject() override { controller_->closeLaunchWindow(); }

 private:
  LaunchController* controller_;
};

}  // namespace

LaunchController::LaunchController(QWidget* parent)
    : ViewController(parent),
      topBackground_(new QWidget(this)),
      topTitle_(new QLabel(topBackground_)),
      launchDescription_(new QLabel(this)),
      emailTextField_(new QLineEdit(topBackground_)),
      subscribeBtn_(new QPushButton(topBackground_)),
      bottomBackground_(new QWidget(this)),
      loginBtn_(new QPushButton(topBackground_)),
      launchTitle_(new QLabel(this)),
      visitWebBtn_(new QPushButton(this)),
      launchBtn_(new QPushButton(bottomBackground_)) {
  setObjectName("LaunchController");
  loginBtn_->setFlat(true);
  launchDescription_->setWordWrap(true);
  launchTitle_->setWordWrap(true);
  topTitle_->setWordWrap(true);

  auto* top = new QVBoxLayout(topBackground_);
  top->setContentsMargins(32, 20, 32, 20);
  top->addWidget(loginBtn_, 0, Qt::AlignLeft);
  top->addWidget(topTitle_);
  auto* entry = new QHBoxLayout();
  entry->addWidget(emailTextField_, 1);
  entry->addWidget(subscribeBtn_);
  top->addLayout(entry);

  auto* bottom = new QHBoxLayout(bottomBackground_);
  bottom->setContentsMargins(32, 16, 32, 16);
  bottom->addStretch();
  bottom->addWidget(launchBtn_);
  bottom->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  layout->addWidget(topBackground_);
  auto* middle = new QVBoxLayout();
  middle->setContentsMargins(32, 8, 32, 8);
  middle->setSpacing(12);
  middle->addWidget(launchTitle_);
  middle->addWidget(launchDescription_);
  middle->addWidget(visitWebBtn_, 0, Qt::AlignLeft);
  middle->addStretch();
  layout->addLayout(middle, 1);
  layout->addWidget(bottomBackground_);

  connect(visitWebBtn_, &QPushButton::clicked, this, &LaunchController::showWebAction);
  connect(launchBtn_, &QPushButton::clicked, this, &LaunchController::lunchAppAction);
  connect(subscribeBtn_, &QPushButton::clicked, this, &LaunchController::sendSubscription);
}

void LaunchController::viewWillAppear() {
  ViewController::viewWillAppear();
  if (QWidget* window = this->window(); window != this)
    window->setWindowTitle(QString::fromStdString(SettingInfo::localizedValueOf("product_name")));
  UIUtil::setTextAttribute(launchTitle_, localizedSetting("first-launch-title-text"),
                           UIInfo::nsMyUI("firstLoginModule_login-text_font"));
  UIUtil::setTextAttribute(launchDescription_, localizedSetting("first-launch-description-text"),
                           UIInfo::nsMyUI("firstLoginModule_login-descption_font"));
  UIUtil::setBtnAttribute(loginBtn_, localizedSetting("firstLogin_title"),
                          UIInfo::nsMyUI("firstLoginModule_login-text_color"));
  QPalette palette = topTitle_->palette();
  palette.setColor(QPalette::WindowText, UIUtil::themeColor("firstLoginModule_top_text_color"));
  topTitle_->setPalette(palette);
  topTitle_->setText(localizedSetting("firstLogin_top_title"));
  UIUtil::setTextAttribute(topTitle_, UIInfo::nsMyUI("firstLoginModule_login-top_title_font"));
  emailTextField_->setPlaceholderText(localizedSetting("firstLogin_emailText_placeholderString_title"));
  // The upper band takes the "bottom" colour and the lower band the "top"
  // one, as the edition themes are written.
  setBackgroundColor(topBackground_, UIUtil::themeColor("firstLoginModule_bottom_view_color"));
  setBackgroundColor(this, UIUtil::themeColor("firstLoginModule_main_view_color"));
  setBackgroundColor(bottomBackground_, UIUtil::themeColor("firstLoginModule_top_view_color"));
  const settings::MyUI buttons = UIInfo::nsMyUI("firstLoginModule_launch-text_font");
  const std::string launchKey = "Launch " + model::AppModuleService::fileName();
  UIUtil::setBtnAttribute(launchBtn_, L(launchKey), buttons);
  UIUtil::setBtnAttribute(visitWebBtn_, L("Visit our Website"), buttons);
  UIUtil::setBtnAttribute(subscribeBtn_, L("Subscribe"), buttons);
}

void LaunchController::showWebAction() {
  if (platform::gui::openWebLink(SettingInfo::localizedValueOf("home_link"))) std::cout << "successfully opened" << std::endl;
}

void LaunchController::lunchAppAction() { closeLaunchWindow(); }

void LaunchController::closeLaunchWindow() {
  if (closing_) return;
  closing_ = true;
  if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(QDialog::Accepted);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && !window->objectName().contains(QLatin1String("mainWindow"))) window->close();
  }
  if (mainWindowController::window != nullptr) mainWindowController::window->showWindow(this);
  closing_ = false;
}

void LaunchController::sendSubscription() {
  const QString address = emailTextField_->text();
  if (!validateText(address)) {
    openAlert(this, L("Error"), L("Email cannot be empty"));
    return;
  }
  const std::string endpoint = SettingInfo::valueOf("sendEmail_link");
  platform::dispatch::globalQueue()->async(
      [self = QPointer<LaunchController>(this), endpoint, email = address.toStdString()] {
        NetworkUtil::ConnectionJSRequest(endpoint, {{"email", email}},
                                         [self](const NetworkUtil::Reply& result) { deliver(self, result); });
      });
}

void LaunchController::showAction(const NetworkUtil::Reply& result) { deliver(QPointer<LaunchController>(this), result); }

void LaunchController::deliver(QPointer<LaunchController> self, const NetworkUtil::Reply& result) {
  const bool success = subscribed(result);
  std::string detail;
  if (!success && result.is_object() && result.contains("error") && result["error"].is_string())
    detail = result["error"].get<std::string>();
  platform::dispatch::mainQueue()->async([self = std::move(self), success, detail] {
    if (!self) return;
    if (success) {
      self->subscribeBtn_->setEnabled(false);
      openAlert(self, L("Success"), L("Thanks for Subscribing!"));
      return;
    }
    if (!detail.empty()) platform::LogUtil::log(detail, __FILE__, "showAction", __LINE__);
    openAlert(self, L("Error"), L("Subscription failed. Please try again later."));
  });
}

bool LaunchController::validateText(const QString& validateString) {
  // The whole string must match; \d takes any decimal digit, as the
  // platform's pattern matching did.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral(R"(^([a-z0-9_\.-]+)@([\da-z\.-]+)\.([a-z\.]{2,6})$)")),
      QRegularExpression::UseUnicodePropertiesOption);
  return pattern.match(validateString).hasMatch();
}

std::unique_ptr<QDialog> instantiateLaunchWindow() {
  auto window = std::make_unique<LaunchWindow>();
  window->setObjectName(QString::fromStdString(model::AppModuleService::fileName() + "LaunchWindow"));
  window->setWindowModality(Qt::ApplicationModal);
  window->resize(520, 560);
  return window;
}

}  // namespace shell
