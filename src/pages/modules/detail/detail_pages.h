#pragma once
// The result pages of Junk File, Clutter, LargeAndOld File and Uninstall by
// name: thin configurations of the one top and one bottom detail page, and
// the page factory's rows for them.
#include "model/module_index.h"
#include "pages/modules/detail/detail_bottom_page.h"
#include "pages/modules/detail/detail_top_page.h"
#include "shell/page_factory.h"

namespace pages {

template <const DetailConfig& (*Config)()>
class NamedDetailTopPage : public DetailTopPage {
 public:
  explicit NamedDetailTopPage(QWidget* parent = nullptr) : DetailTopPage(Config(), parent) {}
};

template <const DetailConfig& (*Config)()>
class NamedDetailBottomPage : public DetailBottomPage {
 public:
  explicit NamedDetailBottomPage(QWidget* parent = nullptr) : DetailBottomPage(Config(), parent) {}
};

using JunkFileTopDetailController = NamedDetailTopPage<&junkFileDetail>;
using JunkFileBottomDetailController = NamedDetailBottomPage<&junkFileDetail>;
using ClutterTopDetailController = NamedDetailTopPage<&clutterDetail>;
using ClutterBottomDetailController = NamedDetailBottomPage<&clutterDetail>;
using LargeAndOldFileTopDetailController = NamedDetailTopPage<&largeAndOldFileDetail>;
using LargeAndOldFileBottomDetailController = NamedDetailBottomPage<&largeAndOldFileDetail>;
using UninstallTopDetailController = NamedDetailTopPage<&uninstallDetail>;
using UninstallBottomDetailController = NamedDetailBottomPage<&uninstallDetail>;

// Rows for "Junk File Detail", "Clutter Detail", "LargeAndOld File Detail"
// and "Uninstall Detail".
void addDetailPageMakers(shell::PageMakerTable& rows);

}  // namespace pages
