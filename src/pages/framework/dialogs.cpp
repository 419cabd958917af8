#include "pages/framework/dialogs.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "pages/framework/qt_dialogs.h"

namespace pages {
namespace {

// Main thread only, like every caller.
Dialogs* gReplacement = nullptr;

}  // namespace

void Dialogs::chooseFilesAndFolders(QWidget*, std::function<void(std::optional<std::vector<QString>>)> done) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
}

Dialogs& Dialogs::current() {
  if (gReplacement != nullptr) return *gReplacement;
  static QtDialogs product;
  return product;
}

void Dialogs::setCurrentForTesting(Dialogs* dialogs) { gReplacement = dialogs; }

}  // namespace pages
