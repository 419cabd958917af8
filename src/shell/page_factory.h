#pragma once
// Where the storyboard gets the pages: child `index` of the top and of the
// bottom half in page-table order, the status item's popover page and the
// Configure window. Pages still to be written are stand-ins: a module page
// shows the module's title and description, the status page a button that
// brings the main window back, the Configure window the interface language.
// Each call makes a new object that the caller owns.
#include <cstdint>

class QDialog;
class QWidget;

namespace shell {

class ViewController;

ViewController* makeTopPage(int64_t index);
ViewController* makeBottomPage(int64_t index);
// The status page of the popover.
QWidget* makeStatusViewController();
// The window the "Configure..." item runs modally.
QDialog* makeConfigureWindow();

}  // namespace shell
