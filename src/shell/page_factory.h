#pragma once
// Where the storyboard gets the pages. The shell knows pages only as view
// controllers: the composition root hands it a PageCatalog (the product's
// comes from pages::productPages()) holding a table of makers by page index,
// the status item's popover page and the Configure window. An index without
// a row gets a stand-in (a module page shows the module's title and
// description). Each call makes a new object that the caller owns.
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

struct PageCatalog {
  PageMakerTable rows;
  // The status page of the popover.
  std::function<QWidget*()> statusPage;
  // The window the "Configure..." item runs modally.
  std::function<QDialog*()> configureWindow;
};

// Test seam: rows that replace the catalogue's (and add to them) until reset
// with an empty table. Set before the window is built.
void setPageMakersForTesting(PageMakerTable rows);

ViewController* makeTopPage(const PageCatalog& catalog, int64_t index);
ViewController* makeBottomPage(const PageCatalog& catalog, int64_t index);

}  // namespace shell
