#pragma once
// Turns the icons the scanners attach to nodes (platform::IconRef: theme
// icon names and an image file, resolved by platform::gui::icon) into QIcons,
// each distinct one made once. One cache per list model; GUI thread only.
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
