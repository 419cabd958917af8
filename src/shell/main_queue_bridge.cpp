#include "shell/main_queue_bridge.h"

#include <thread>

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/core/dispatch.h"

namespace shell {

MainQueueBridge::MainQueueBridge() {
  QCoreApplication* app = QCoreApplication::instance();
  platform::dispatch::setMainExecutor(
      [app](platform::dispatch::Task task) { QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection); },
      std::this_thread::get_id());
}

MainQueueBridge::~MainQueueBridge() { platform::dispatch::setMainExecutor({}, std::this_thread::get_id()); }

}  // namespace shell
