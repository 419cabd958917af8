#pragma once
// Where the storyboard gets the pages: child `index` of the top and of the
// bottom half in page-table order, the status item's popover page and the
// Configure window. Pages come from a table of makers by page index; an
// index without a row gets a stand-in (a module page shows the module's
// title and description). Each call makes a new object that the caller
// owns.
#include <cstdint>
#include <functional>
#include <map>

class QDialog;
class QWidget;

namespace shell {

class ViewController;

struct PageMakers {
  std::function<ViewController*()> top;
  std::function<ViewController*()> bottom;
};
using PageMakerTable = std::map<int64_t, PageMakers>;

// The product's rows.
const PageMakerTable& pageMakers();
// Test seam: rows that replace the product's (and add to them) until reset
// with an empty table. Set before the window is built.
void setPageMakersForTesting(PageMakerTable rows);

ViewController* makeTopPage(int64_t index);
ViewController* makeBottomPage(int64_t index);
// The status page of the popover.
QWidget* makeStatusViewController();
// The window the "Configure..." item runs modally.
QDialog* makeConfigureWindow();

}  // namespace shell
