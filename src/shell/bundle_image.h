#pragma once
// Pictures looked up by name ("Status", "AppIcon", a module's or category's
// `image`) through platform::Bundle::imageNamed(): the desktop icon theme's
// icon for the name when it has one, else the bundle's own drawing. A name
// without either gives a null pixmap and the caller shows nothing. GUI thread
// only.
#include <string_view>

#include <QIcon>
#include <QPixmap>

namespace shell {

// At the size the bundle's drawing declares.
QPixmap bundleImage(std::string_view name);
// The picture as an icon; `fallback` when there is none.
QIcon bundleIcon(std::string_view name, const QIcon& fallback = {});

}  // namespace shell
