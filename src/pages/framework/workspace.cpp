#include "pages/framework/workspace.h"

#include "pages/framework/desktop_workspace.h"

namespace pages {
namespace {

// Main thread only, like every caller.
Workspace* gReplacement = nullptr;

}  // namespace

Workspace& Workspace::current() {
  if (gReplacement != nullptr) return *gReplacement;
  static DesktopWorkspace product;
  return product;
}

void Workspace::setCurrentForTesting(Workspace* workspace) { gReplacement = workspace; }

}  // namespace pages
