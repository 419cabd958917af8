#pragma once
// Pictures of the main bundle looked up by name ("Status", "AppIcon", a
// module's or category's `image`) through platform::Bundle::imageNamed(), as
// Qt images. A name that is not a plain file name, or one without a picture,
// gives a null pixmap and the caller shows nothing. GUI thread only.
#include <string_view>

#include <QIcon>
#include <QPixmap>

namespace shell {

QPixmap bundleImage(std::string_view name);
// The picture as an icon; `fallback` when there is none.
QIcon bundleIcon(std::string_view name, const QIcon& fallback = {});

}  // namespace shell
