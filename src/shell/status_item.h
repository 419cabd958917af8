#pragma once
// The status item: the application's icon in the desktop's status area (the
// system tray), with an action for a click and a context menu. It sits
// behind this interface because a tray is often missing (offscreen, a bare
// X server, some desktops) and tests need to click it.
//
// The application delegate owns the one status item for the whole run. When
// hasButton() is false there is nothing to click and every setter is
// ignored. Main thread only.
#include <functional>
#include <memory>

#include <QIcon>
#include <QRect>

class QMenu;

namespace shell {

class StatusItem {
 public:
  virtual ~StatusItem() = default;

  // False when the desktop offers no status area.
  virtual bool hasButton() const = 0;
  // Sets the icon and shows the item.
  virtual void setImage(const QIcon& image) = 0;
  // Called on a left click.
  virtual void setAction(std::function<void()> action) = 0;
  // Shown on a right click; the caller keeps the menu alive.
  virtual void setMenu(QMenu* menu) = 0;
  // The icon's place on screen; empty when the desktop does not say.
  virtual QRect buttonGeometry() const = 0;
};

// Over QSystemTrayIcon.
std::unique_ptr<StatusItem> makeTrayStatusItem();

}  // namespace shell
