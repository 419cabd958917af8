#include "shell/bundle_image.h"

#include "platform/gui/pictures.h"

namespace shell {

QPixmap bundleImage(std::string_view name) { return platform::gui::picture(name); }

QIcon bundleIcon(std::string_view name, const QIcon& fallback) { return platform::gui::pictureIcon(name, fallback); }

}  // namespace shell
