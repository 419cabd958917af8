#include "pages/framework/icon_cache.h"

namespace pages {

QIcon IconCache::icon(const platform::IconRef& ref) {
  if (ref.empty()) return {};
  const bool themed = !ref.themeName.empty();
  const QString key = (themed ? QStringLiteral("t:") : QStringLiteral("f:")) +
                      QString::fromStdString(themed ? ref.themeName : ref.filePath);
  auto it = icons_.constFind(key);
  if (it != icons_.constEnd()) return *it;
  QIcon made = themed ? QIcon::fromTheme(QString::fromStdString(ref.themeName))
                      : QIcon(QString::fromStdString(ref.filePath));
  icons_.insert(key, made);
  return made;
}

}  // namespace pages
