#include "platform/gui/pictures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cstdlib>
#include <memory>

#include "platform/resources/bundle.h"

namespace platform::gui {
namespace {

// Draws an SVG file at whatever size is asked, so pictures stay sharp in
// every list and on every screen.
class SvgIconEngine final : public QIconEngine {
 public:
  explicit SvgIconEngine(std::shared_ptr<QSvgRenderer> renderer) : renderer_(std::move(renderer)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize size = rect.size() * ratio;
    QPixmap drawn = pixmap(size, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      renderer_->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QPixmap drawn = QPixmap::fromImage(std::move(image));
    if (mode != QIcon::Disabled) return drawn;
    // The style's own greyed look, as for any other disabled icon.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QStyleOption option;
      option.palette = QApplication::palette();
      return app->style()->generatedIconPixmap(QIcon::Disabled, drawn, &option);
    }
    return drawn;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new SvgIconEngine(renderer_); }
  QString key() const override { return QStringLiteral("sweepora-svg"); }

 private:
  std::shared_ptr<QSvgRenderer> renderer_;
};

bool isSvg(const QString& path) { return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive); }

QIcon fileImage(const std::string& filePath) {
  if (filePath.empty()) return {};
  const QString path = QString::fromStdString(filePath);
  if (!isSvg(path)) return QIcon(path);
  auto renderer = std::make_shared<QSvgRenderer>(path);
  if (!renderer->isValid()) return {};
  return QIcon(new SvgIconEngine(std::move(renderer)));
}

QIcon themed(const QString& name) { return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon(); }

// The bundle's drawing for a freedesktop file-kind icon name.
std::string_view kindPicture(std::string_view theme) {
  auto starts = [theme](std::string_view prefix) { return theme.substr(0, prefix.size()) == prefix; };
  if (starts("folder") || starts("inode-directory")) return "Folder";
  if (starts("image-")) return "Picture";
  for (std::string_view kind : {"text-", "application-", "audio-", "video-", "font-", "package-", "x-office-",
                                "emblem-symbolic-link"})
    if (starts(kind)) return "Document";
  return {};
}

QSize naturalSize(const std::string& filePath) {
  const QString path = QString::fromStdString(filePath);
  QSize size;
  if (isSvg(path))
    size = QSvgRenderer(path).defaultSize();
  else if (!path.isEmpty())
    size = QImageReader(path).size();
  return size.isValid() && !size.isEmpty() ? size : QSize(64, 64);
}

// The folders the freedesktop icon theme rules search, where they exist.
QStringList standardIconFolders() {
  QStringList folders;
  auto add = [&folders](const QString& folder) {
    if (QFileInfo(folder).isDir() && !folders.contains(folder)) folders << folder;
  };
  add(QDir::homePath() + QStringLiteral("/.icons"));
  const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  add((dataHome.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : dataHome) + QStringLiteral("/icons"));
  QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& folder : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
    add(folder + QStringLiteral("/icons"));
  return folders;
}

}  // namespace

void useInstalledIconTheme() {
  const QString current = QIcon::themeName();
  if (!current.isEmpty() && current != QLatin1String("hicolor")) return;
  // Without a desktop Qt may search only its own resources.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& folder : standardIconFolders())
    if (!paths.contains(folder)) paths << folder;
  if (paths != QIcon::themeSearchPaths()) QIcon::setThemeSearchPaths(paths);
  // Full-colour themes first; "hicolor" stays the fallback for application icons.
  for (const char* theme : {"Adwaita", "breeze", "oxygen", "Tango", "gnome"}) {
    for (const QString& folder : QIcon::themeSearchPaths()) {
      if (!QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(theme) + "/index.theme"))) continue;
      QIcon::setThemeName(QString::fromLatin1(theme));
      if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
      return;
    }
  }
}

QIcon icon(const IconRef& ref) {
  if (!ref.themeName.empty())
    if (QIcon found = themed(QString::fromStdString(ref.themeName)); !found.isNull()) return found;
  for (const std::string& name : ref.moreThemeNames)
    if (QIcon found = themed(QString::fromStdString(name)); !found.isNull()) return found;
  if (QIcon file = fileImage(ref.filePath); !file.isNull()) return file;
  if (!ref.filePath.empty() || ref.themeName.empty()) return {};
  const std::string_view kind = kindPicture(ref.themeName);
  return kind.empty() ? QIcon() : fileImage(Bundle::imageNamed(kind).filePath);
}

QIcon pictureIcon(std::string_view name, const QIcon& fallback) {
  QIcon found = icon(Bundle::imageNamed(name));
  return found.isNull() ? fallback : found;
}

QPixmap picture(std::string_view name) {
  const IconRef ref = Bundle::imageNamed(name);
  const QIcon found = icon(ref);
  if (found.isNull()) return {};
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  return found.pixmap(naturalSize(ref.filePath), ratio);
}

QIcon fileIcon(const std::string& path, bool folder) {
  const QMimeDatabase types;
  const QMimeType type = folder ? types.mimeTypeForName(QStringLiteral("inode/directory"))
                                : types.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
  for (const QString& name : {type.iconName(), type.genericIconName()})
    if (QIcon found = themed(name); !found.isNull()) return found;
  const std::string_view kind =
      folder ? "Folder" : (type.name().startsWith(QLatin1String("image/")) ? "Picture" : "Document");
  return pictureIcon(kind);
}

bool hasTwoColours(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  QRgb first = 0;
  bool seen = false;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = line[x];
      if (qAlpha(pixel) < 250) continue;  // edges and shadows blend with what is behind
      if (!seen) {
        first = pixel;
        seen = true;
        continue;
      }
      const int distance = std::abs(qRed(pixel) - qRed(first)) + std::abs(qGreen(pixel) - qGreen(first)) +
                           std::abs(qBlue(pixel) - qBlue(first));
      if (distance > 120) return true;
    }
  }
  return false;
}

}  // namespace platform::gui
