#pragma once
// The one QApplication of a widget-test process, made on first use on the
// offscreen platform unless the environment names another. It lives until the
// process ends.
#include <cstdlib>

#include <QApplication>

namespace settingstest {

inline QApplication* ensureQtApp() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);  // never deleted: Qt tears down at exit
}

}  // namespace settingstest
