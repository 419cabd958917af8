#pragma once
// Turns the icons the scanners attach to nodes (platform::IconRef: a theme
// icon name or an image file) into QIcons, each distinct one made once. One
// cache per list model; GUI thread only.
#include <QHash>
#include <QIcon>
#include <QString>

#include "platform/core/types.h"

namespace pages {

class IconCache {
 public:
  // A null icon for an empty reference or one that names nothing.
  QIcon icon(const platform::IconRef& ref);

 private:
  QHash<QString, QIcon> icons_;
};

}  // namespace pages
