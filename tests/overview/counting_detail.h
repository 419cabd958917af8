#pragma once
// A top Detail page that counts its reloads, put in place of every list
// module's top Detail page, so a test sees when a scan's end reloads it.
#include "model/page_table.h"
#include "pages/framework/detail_reload.h"
#include "pages/overview/overview_members.h"
#include "shell/page_factory.h"
#include "shell/view_controller.h"

namespace overviewtest {

class CountingDetail : public shell::ViewController, public pages::DetailReload {
 public:
  void reloadData() override { ++reloads; }
  int reloads = 0;
};

inline shell::PageMakerTable countingDetails() {
  shell::PageMakerTable rows;
  for (const auto& member : pages::overviewMembers())
    rows[*model::PageTable::childIndex(member.detailName)] = {[] { return new CountingDetail(); }, nullptr};
  return rows;
}

}  // namespace overviewtest
