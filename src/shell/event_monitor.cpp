#include "shell/event_monitor.h"

#include <QGuiApplication>

namespace shell {

EventMonitor::EventMonitor(std::function<void()> handler) : handler_(std::move(handler)) {}

EventMonitor::~EventMonitor() { stop(); }

void EventMonitor::start() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (isRunning() || app == nullptr) return;
  monitor_ = QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive && handler_) handler_();
  });
}

void EventMonitor::stop() {
  if (!isRunning()) return;
  QObject::disconnect(monitor_);
  monitor_ = {};
}

}  // namespace shell
