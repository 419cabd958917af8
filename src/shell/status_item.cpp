#include "shell/status_item.h"

#include <QSystemTrayIcon>

namespace shell {
namespace {

class TrayStatusItem final : public StatusItem {
 public:
  TrayStatusItem() {
    QObject::connect(&tray_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger && action_) action_();
    });
  }

  bool hasButton() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

  void setImage(const QIcon& image) override {
    if (!hasButton()) return;
    tray_.setIcon(image);
    tray_.show();
  }
  void setAction(std::function<void()> action) override { action_ = std::move(action); }
  void setMenu(QMenu* menu) override {
    if (hasButton()) tray_.setContextMenu(menu);
  }
  QRect buttonGeometry() const override { return tray_.geometry(); }

 private:
  QSystemTrayIcon tray_;
  std::function<void()> action_;
};

}  // namespace

std::unique_ptr<StatusItem> makeTrayStatusItem() { return std::make_unique<TrayStatusItem>(); }

}  // namespace shell
