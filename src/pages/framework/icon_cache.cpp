#include "pages/framework/icon_cache.h"

#include "platform/gui/pictures.h"

namespace pages {

QIcon IconCache::icon(const platform::IconRef& ref) {
  if (ref.empty()) return {};
  QString key = QString::fromStdString(ref.themeName) + QLatin1Char('\n') + QString::fromStdString(ref.filePath);
  for (const std::string& name : ref.moreThemeNames) key += QLatin1Char('\n') + QString::fromStdString(name);
  auto it = icons_.constFind(key);
  if (it != icons_.constEnd()) return *it;
  QIcon made = platform::gui::icon(ref);
  icons_.insert(key, made);
  return made;
}

}  // namespace pages
