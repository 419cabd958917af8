#pragma once
// The Qt application a page benchmark runs in: offscreen (unless the caller's
// environment names a platform), with the bundle read from the source tree.
// One per program, created first thing in main().
#include <cstdlib>

#include <QApplication>

#include "platform/core/dispatch.h"
#include "platform/resources/bundle.h"

namespace bench {

class OffscreenApp {
 public:
  OffscreenApp(int& argc, char** argv) : app_(offscreen(argc), argv) {
    platform::Bundle::setMainResourcePathForTesting(SWEEPORA_SOURCE_DIR "/resources");
  }

 private:
  // Runs before QApplication reads the platform name.
  static int& offscreen(int& argc) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return argc;
  }

  QApplication app_;
};

// The application of a page benchmark that runs the main queue on this
// thread: what was posted to it while the process started runs first.
class MainQueueApp : public OffscreenApp {
 public:
  MainQueueApp(int& argc, char** argv) : OffscreenApp(argc, argv) { platform::dispatch::drainMain(); }
};

}  // namespace bench
