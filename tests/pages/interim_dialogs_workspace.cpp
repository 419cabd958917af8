// Stand-ins for the product dialogs and workspace until they land: every
// test installs its own, so these only answer when none is installed.
#include <cstdlib>

#include "pages/framework/dialogs.h"
#include "pages/framework/workspace.h"

namespace pages {
namespace {
Dialogs* gDialogs = nullptr;
Workspace* gWorkspace = nullptr;
}  // namespace

Dialogs& Dialogs::current() {
  if (gDialogs == nullptr) std::abort();
  return *gDialogs;
}
void Dialogs::setCurrentForTesting(Dialogs* dialogs) { gDialogs = dialogs; }
Workspace& Workspace::current() {
  if (gWorkspace == nullptr) std::abort();
  return *gWorkspace;
}
void Workspace::setCurrentForTesting(Workspace* workspace) { gWorkspace = workspace; }

}  // namespace pages
