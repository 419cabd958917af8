#pragma once
// The status item's popover: a small frameless window that opens below the
// tray icon and holds the status page. It closes only through
// performClose(): the application delegate calls it on a click on the tray
// icon and when the application stops being active. A click into one of
// the application's own windows leaves it open.
//
// Owned by the application delegate, which keeps it for the run; it owns its
// content. Main thread only.
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace shell {

class Popover : public QWidget {
  Q_OBJECT

 public:
  Popover();

  // Takes the page; an earlier page is deleted.
  void setContentViewController(QWidget* content);
  QWidget* contentViewController() const { return content_; }

  bool isShown() const { return isVisible(); }
  // Opens centred below `anchor` (screen coordinates), kept on its screen;
  // below the pointer when the anchor is empty. Takes the focus, so that
  // leaving the application closes it.
  void showRelativeTo(const QRect& anchor);
  void performClose(QObject* sender);

 private:
  QPointer<QWidget> content_;
};

}  // namespace shell
