#pragma once
// PrivacyDetailDD is the model of the Privacy page's trace outline: a
// DetailDD over one browser's kind nodes (top level) and their entries
// (below), plus the link rule of every row painted since the last reset.
// Any reset of the rows (new nodes, a search, a sort) forgets the rules,
// because the nodes they were worked out for may be gone.
//
// Owned by the Privacy top page for the whole run. GUI thread only.
#include <vector>

#include "pages/framework/detail_dd.h"
#include "pages/modules/privacy/privacy_link_rule.h"

namespace pages {

class PrivacyDetailDD : public DetailDD {
  Q_OBJECT

 public:
  explicit PrivacyDetailDD(std::vector<model::FolderInfoPtr> files, QObject* parent = nullptr);

  // The node's rule, worked out when its row is first painted.
  const LinkRule& linkRuleOf(const model::FolderInfo& node) const { return rules_.ruleOf(node); }
  size_t cachedRules() const { return rules_.size(); }

 private:
  mutable LinkRuleCache rules_;
};

}  // namespace pages
