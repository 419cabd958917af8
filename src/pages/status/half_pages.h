#pragma once
// How the System Status pages find a page in one half of the right split:
// the child at the page name's index, when it is of the expected class.
// nullptr when the half, the name or a page of that class is missing; the
// caller skips the step. Main thread only.
#include <cstdint>
#include <string_view>

#include "model/page_table.h"
#include "shell/view_controller.h"

namespace pages::status {

template <class Page>
Page* pageInHalf(const shell::ViewController* half, std::string_view pageName) {
  if (half == nullptr) return nullptr;
  auto index = model::PageTable::childIndex(pageName);
  return index ? dynamic_cast<Page*>(half->childViewController(*index)) : nullptr;
}

// The module's "<Module> Overview" page in the half, when it is an overview
// page made for that module.
template <class Page>
Page* overviewPageInHalf(const shell::ViewController* half, int64_t moduleIndex) {
  auto* page = pageInHalf<Page>(
      half, model::PageTable::overviewPageName(model::PageTable::viewNumberConvertViewName(moduleIndex)));
  return page != nullptr && page->member().moduleIndex == moduleIndex ? page : nullptr;
}

}  // namespace pages::status
