#include "pages/modules/duplicate/preview_loader.h"

#include <sys/stat.h>

#include <atomic>

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPointer>

#include "platform/core/dispatch.h"
#include "platform/gui/pictures.h"
#include "shell/bundle_image.h"

namespace pages::duplicate {
namespace {

std::atomic<int> gAllocationLimit{PreviewLoader::kDefaultAllocationLimit};

// Whether a picture reader exists for the type the name says.
bool namedAsPicture(const QString& path) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  if (!type.name().startsWith(QStringLiteral("image/"))) return false;
  return QImageReader::supportedMimeTypes().contains(type.name().toLatin1());
}

QImage decode(const QString& path, QSize box, int limit) {
  QImageReader reader(path);
  reader.setAllocationLimit(limit);
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  // The decoder holds the whole picture at some point even when it scales
  // while decoding; refuse what would not fit in the limit at full size.
  if (full.isValid() && static_cast<int64_t>(full.width()) * full.height() * 4 > int64_t{limit} * 1024 * 1024)
    return {};
  if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
    reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
  return reader.read();
}

}  // namespace

size_t PreviewLoader::KeyHash::operator()(const CacheKey& key) const {
  return std::hash<std::string>()(key.path) ^ (std::hash<int64_t>()(key.modified) << 1) ^
         (static_cast<size_t>(key.width) << 16) ^ static_cast<size_t>(key.height);
}

PreviewLoader::PreviewLoader(bool iconsForOtherFiles, QObject* parent)
    : QObject(parent), iconsForOtherFiles_(iconsForOtherFiles) {}

void PreviewLoader::setAllocationLimitForTesting(int mebibytes) {
  gAllocationLimit = mebibytes > 0 ? mebibytes : kDefaultAllocationLimit;
}

void PreviewLoader::request(const std::string& path, QSize size) {
  const uint64_t number = ++latest_;
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    answer(number, shell::bundleImage("App_Cache"));
    return;
  }
  const QString qpath = QString::fromStdString(path);
  if (!namedAsPicture(qpath)) {
    answer(number, fallback(path, size));
    return;
  }
  const CacheKey key{path, size.width(), size.height(),
                     static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
  if (auto hit = cache_.find(key); hit != cache_.end()) {
    lru_.splice(lru_.begin(), lru_, hit->second);
    answer(number, hit->second->second);
    return;
  }
  // QPointer is made here and read only on the main queue.
  QPointer<PreviewLoader> self(this);
  const int limit = gAllocationLimit;
  platform::dispatch::globalQueue()->async([self, number, key, qpath, size, limit, path] {
    QImage image = decode(qpath, size, limit);
    platform::dispatch::mainQueue()->async([self, number, key, image = std::move(image), path] {
      if (self) self->decoded(number, key, image, path);
    });
  });
}

void PreviewLoader::decoded(uint64_t number, const CacheKey& key, const QImage& image, const std::string& path) {
  if (image.isNull()) {
    if (number == latest_) answer(number, fallback(path, QSize(key.width, key.height)));
    return;
  }
  const QPixmap preview = QPixmap::fromImage(image);
  remember(key, preview);
  answer(number, preview);
}

void PreviewLoader::answer(uint64_t number, const QPixmap& preview) {
  if (number != latest_ || !shown) return;
  shown(preview);
}

QPixmap PreviewLoader::fallback(const std::string& path, QSize size) const {
  if (!iconsForOtherFiles_) return shell::bundleImage("App_Cache");
  const QIcon icon = platform::gui::fileIcon(path, false);
  const int side = std::min(size.width(), size.height());
  if (icon.isNull() || side <= 0) return shell::bundleImage("App_Cache");
  QPixmap pixmap = icon.pixmap(QSize(side, side));
  return pixmap.isNull() ? shell::bundleImage("App_Cache") : pixmap;
}

void PreviewLoader::remember(const CacheKey& key, const QPixmap& preview) {
  if (auto old = cache_.find(key); old != cache_.end()) {
    lru_.erase(old->second);
    cache_.erase(old);
  }
  lru_.emplace_front(key, preview);
  cache_[key] = lru_.begin();
  while (lru_.size() > kCacheEntries) {
    cache_.erase(lru_.back().first);
    lru_.pop_back();
  }
}

}  // namespace pages::duplicate
