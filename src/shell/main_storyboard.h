#pragma once
// The storyboard "Main", built in code: the main window ("mainWindow") with
// its menu and its fixed tree of controllers: the root, the sidebar in its
// container (child 0), the right split (child 1) with its top and bottom
// halves, and the 21 pages of each half in page-table order. The tree is
// loaded (viewDidLoad, parents first) before the window is returned.
//
// The returned controller owns the window and publishes itself as
// mainWindowController::window. The catalogue is read here, so call on the
// main queue's thread.
#include <memory>

namespace shell {

class AppDelegate;
class mainWindowController;

std::unique_ptr<mainWindowController> instantiateMainWindow(AppDelegate& delegate);

}  // namespace shell
