#include "shell/page_factory.h"

#include "model/page_table.h"
#include "shell/placeholder_page.h"

namespace shell {
namespace {

std::string nameOf(int64_t index) { return model::PageTable::pageName(index).value_or(""); }

PageMakerTable& testRows() {
  static PageMakerTable rows;
  return rows;
}

const PageMakers* rowFor(const PageCatalog& catalog, int64_t index) {
  if (auto it = testRows().find(index); it != testRows().end()) return &it->second;
  auto it = catalog.rows.find(index);
  return it == catalog.rows.end() ? nullptr : &it->second;
}

}  // namespace

void setPageMakersForTesting(PageMakerTable rows) { testRows() = std::move(rows); }

ViewController* makeTopPage(const PageCatalog& catalog, int64_t index) {
  const PageMakers* row = rowFor(catalog, index);
  return row && row->top ? row->top() : new PlaceholderPage(nameOf(index), true);
}

ViewController* makeBottomPage(const PageCatalog& catalog, int64_t index) {
  const PageMakers* row = rowFor(catalog, index);
  return row && row->bottom ? row->bottom() : new PlaceholderPage(nameOf(index), false);
}

}  // namespace shell
