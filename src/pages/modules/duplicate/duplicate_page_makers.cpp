/*
 * Fills the page maker table with a pair of functions for each of two pages: the first builds the
 * top controller, the second the bottom one. Nothing is built until a function is called, and each
 * call gives a new object.
 */
#include "pages/modules/duplicate/duplicate_page_makers.h"

#include "model/page_table.h"
#include "pages/modules/duplicate/duplicate_bottom_detail_controller.h"
#include "pages/modules/duplicate/duplicate_top_detail_controller.h"
#include "pages/modules/duplicate/similar_bottom_detail_controller.h"
#include "pages/modules/duplicate/similar_top_detail_controller.h"

namespace pages {

void addDuplicatePageMakers(shell::PageMakerTable& rows) {
  // The row number is the page's child index, dereferenced unchecked, so the name must be in the
  // page table.
  rows[*model::PageTable::childIndex("Duplicate Detail")] = {
      []() -> shell::ViewController* { return new DuplicateTopDetailController(); },
      []() -> shell::ViewController* { return new DuplicateBottomDetailController(); }};
  rows[*model::PageTable::childIndex("Similar Detail")] = {
      []() -> shell::ViewController* { return new SimilarTopDetailController(); },
      []() -> shell::ViewController* { return new SimilarBottomDetailController(); }};
}

}  // namespace pages
