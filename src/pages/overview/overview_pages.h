#pragma once
// The overview pages of each list module by name: the one top and one
// bottom page, each made for its module's member record. The scan of all
// modules and the detail pages find them by page name and these classes.
#include "model/module_index.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages/overview/top_overview_page.h"

namespace pages {

namespace detail {
// The member of a module index that has one (the classes below name only
// such indices).
const OverviewMember& memberOf(int64_t moduleIndex);
}  // namespace detail

template <int64_t ModuleIndex>
class NamedTopOverviewPage : public TopOverviewPage {
 public:
  explicit NamedTopOverviewPage(QWidget* parent = nullptr) : TopOverviewPage(detail::memberOf(ModuleIndex), parent) {}
};

template <int64_t ModuleIndex>
class NamedBottomOverviewPage : public BottomOverviewPage {
 public:
  explicit NamedBottomOverviewPage(QWidget* parent = nullptr)
      : BottomOverviewPage(detail::memberOf(ModuleIndex), parent) {}
};

namespace mi = model::module_index;
using JunkFileTopOverviewController = NamedTopOverviewPage<mi::kJunkFile>;
using ClutterTopOverviewController = NamedTopOverviewPage<mi::kClutter>;
using LargeAndOldFileTopOverviewController = NamedTopOverviewPage<mi::kLargeAndOldFile>;
using DuplicateTopOverviewController = NamedTopOverviewPage<mi::kDuplicate>;
using SimilarTopOverviewController = NamedTopOverviewPage<mi::kSimilar>;
using UninstallTopOverviewController = NamedTopOverviewPage<mi::kUninstall>;
using ExtensionsTopOverviewController = NamedTopOverviewPage<mi::kExtensions>;
using PrivacyTopOverviewController = NamedTopOverviewPage<mi::kPrivacy>;

using JunkFileBottomOverViewController = NamedBottomOverviewPage<mi::kJunkFile>;
using ClutterBottomOverViewController = NamedBottomOverviewPage<mi::kClutter>;
using LargeAndOldFileBottomOverViewController = NamedBottomOverviewPage<mi::kLargeAndOldFile>;
using DuplicateBottomOverViewController = NamedBottomOverviewPage<mi::kDuplicate>;
using SimilarBottomOverViewController = NamedBottomOverviewPage<mi::kSimilar>;
using UninstallBottomOverViewController = NamedBottomOverviewPage<mi::kUninstall>;
using ExtensionsBottomOverViewController = NamedBottomOverviewPage<mi::kExtensions>;
using PrivacyBottomOverViewController = NamedBottomOverviewPage<mi::kPrivacy>;

}  // namespace pages
