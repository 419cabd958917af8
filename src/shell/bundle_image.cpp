#include "shell/bundle_image.h"

#include <string>

#include "platform/resources/bundle.h"

namespace shell {

QPixmap bundleImage(std::string_view name) {
  const std::string path = platform::Bundle::imageNamed(name).filePath;
  if (path.empty()) return {};
  return QPixmap(QString::fromStdString(path));
}

QIcon bundleIcon(std::string_view name, const QIcon& fallback) {
  QPixmap image = bundleImage(name);
  return image.isNull() ? fallback : QIcon(image);
}

}  // namespace shell
