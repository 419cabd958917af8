#pragma once
// PreviewLoader makes the preview of a result page: the picture of a copy,
// scaled to the preview while it is decoded, or the file's own icon, or the
// bundle image "App_Cache".
//
// A file's kind is found by its name (no byte of it is read on the main
// thread). A picture is decoded by QImageReader on a global queue, scaled
// while decoding (JPEG decodes straight at the smaller size) and refused
// above an allocation limit; its answer comes back on the main queue with
// the number of its request, so the answer of a request overtaken by a newer
// one is dropped. Thumbnails are kept in a small LRU cache by path, size
// and modification time. A file that is not a picture (or that fails to
// decode) shows, when `iconsForOtherFiles`, the icon of its type, else
// "App_Cache"; a missing file and an empty path always "App_Cache".
//
// Owned by its page; main thread only. A decode outliving the loader talks
// to nobody.
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

#include <QObject>
#include <QPixmap>
#include <QSize>

namespace pages::duplicate {

class PreviewLoader : public QObject {
  Q_OBJECT

 public:
  explicit PreviewLoader(bool iconsForOtherFiles, QObject* parent = nullptr);

  // Gets `shown` called (now, or later on the main queue) with the preview
  // of `path` fitted into `size`.
  void request(const std::string& path, QSize size);
  // The number of the latest request.
  uint64_t latestRequest() const { return latest_; }
  std::function<void(const QPixmap& preview)> shown;

  // What a decode may allocate, in MiB; tests lower it.
  static void setAllocationLimitForTesting(int mebibytes);
  static constexpr int kDefaultAllocationLimit = 128;
  static constexpr size_t kCacheEntries = 64;

 private:
  struct CacheKey {
    std::string path;
    int width = 0;
    int height = 0;
    int64_t modified = 0;
    bool operator==(const CacheKey&) const = default;
  };
  struct KeyHash {
    size_t operator()(const CacheKey& key) const;
  };
  void answer(uint64_t number, const QPixmap& preview);
  void decoded(uint64_t number, const CacheKey& key, const QImage& image, const std::string& path);
  QPixmap fallback(const std::string& path, QSize size) const;
  void remember(const CacheKey& key, const QPixmap& preview);

  bool iconsForOtherFiles_;
  uint64_t latest_ = 0;
  std::list<std::pair<CacheKey, QPixmap>> lru_;  // most recent first
  std::unordered_map<CacheKey, std::list<std::pair<CacheKey, QPixmap>>::iterator, KeyHash> cache_;
};

}  // namespace pages::duplicate
