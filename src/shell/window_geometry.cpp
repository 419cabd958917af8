#include "shell/window_geometry.h"

#include <QByteArray>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "platform/resources/user_defaults.h"

namespace shell {
namespace {

// Moves and resizes come in bursts: the geometry is written once the burst
// is over, and at once when the window closes.
class GeometryKeeper : public QObject {
 public:
  explicit GeometryKeeper(QWidget& window) : QObject(&window), window_(window) {
    settle_.setSingleShot(true);
    settle_.setInterval(400);
    connect(&settle_, &QTimer::timeout, this, [this] { save(); });
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_) {
      switch (event->type()) {
        case QEvent::Show:
          shown_ = true;
          break;
        case QEvent::Move:
        case QEvent::Resize:
          if (window_.isVisible()) settle_.start();
          break;
        case QEvent::Close:
        case QEvent::Hide:
          settle_.stop();
          save();
          break;
        default:
          break;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void save() {
    if (!shown_) return;  // a window never shown has no place of its own yet
    const QByteArray bytes = window_.saveGeometry();
    platform::UserDefaults::standard().set(kWindowGeometryKey, platform::plist::Data(bytes.begin(), bytes.end()));
  }

  QWidget& window_;
  QTimer settle_;
  bool shown_ = false;
};

}  // namespace

void keepWindowGeometry(QWidget& window) {
  if (auto saved = platform::UserDefaults::standard().object(kWindowGeometryKey)) {
    if (const platform::plist::Data* bytes = saved->data(); bytes != nullptr && !bytes->empty())
      window.restoreGeometry(QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
  }
  new GeometryKeeper(window);
}

}  // namespace shell
