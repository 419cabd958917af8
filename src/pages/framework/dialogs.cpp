#include "pages/framework/dialogs.h"

#include "pages/framework/qt_dialogs.h"

namespace pages {
namespace {

// Main thread only, like every caller.
Dialogs* gReplacement = nullptr;

}  // namespace

Dialogs& Dialogs::current() {
  if (gReplacement != nullptr) return *gReplacement;
  static QtDialogs product;
  return product;
}

void Dialogs::setCurrentForTesting(Dialogs* dialogs) { gReplacement = dialogs; }

}  // namespace pages
