#include "shell/bundle_image.h"

#include <string>

#include "platform/resources/bundle.h"

namespace shell {

QPixmap bundleImage(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos || name.starts_with('.')) return {};
  const std::string path = platform::Bundle::main().pathForResource("images/" + std::string(name), "png");
  if (path.empty()) return {};
  return QPixmap(QString::fromStdString(path));
}

QIcon bundleIcon(std::string_view name, const QIcon& fallback) {
  QPixmap image = bundleImage(name);
  return image.isNull() ? fallback : QIcon(image);
}

}  // namespace shell
