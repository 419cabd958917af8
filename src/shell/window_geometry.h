#pragma once
// The main window keeps its size and position between runs: Qt's saved
// geometry (QWidget::saveGeometry) in the user defaults under
// "MainWindowGeometry", put back when the window is made and written again a
// moment after it is moved or resized, and when it closes. Main thread.
#include <string_view>

class QWidget;

namespace shell {

inline constexpr std::string_view kWindowGeometryKey = "MainWindowGeometry";

// Restores the saved geometry, if any, and keeps it up to date from now on.
// The watcher is the window's child and goes with it.
void keepWindowGeometry(QWidget& window);

}  // namespace shell
