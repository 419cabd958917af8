#include "platform/fs/file_events.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/core/dispatch.h"
#include "platform/core/unique_fd.h"
#include "platform/fs/fs.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using platform::UniqueFd;

// Changes to a folder's entries, and the folder's own removal or move.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

bool isBelow(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

// What the reading thread hands the main queue: the callback, and which
// session may still deliver (0: none).
struct FileEventStream::Shared {
  explicit Shared(Callback cb) : callback(std::move(cb)) {}
  const Callback callback;
  std::atomic<uint64_t> liveSession{0};
};

// One start-to-stop run: the inotify descriptor with its watches and the
// thread that reads it. The watch table belongs to that thread once it runs.
class FileEventStream::Session {
 public:
  static std::unique_ptr<Session> open(const std::vector<std::string>& roots, Clock::duration latency,
                                       std::shared_ptr<Shared> shared, uint64_t number) {
    std::unique_ptr<Session> session(new Session(roots, latency, std::move(shared), number));
    if (!session->inotify_.valid() || !session->wake_.valid()) return nullptr;
    for (const std::string& root : roots)
      if (!session->watchTree(root)) return nullptr;
    session->thread_ = std::thread([s = session.get()] { s->run(); });
    return session;
  }

  ~Session() {
    if (thread_.joinable()) {
      uint64_t one = 1;
      // Cannot fail short of a counter overflow; the thread wakes on any value.
      [[maybe_unused]] ssize_t n = ::write(wake_.get(), &one, sizeof one);
      thread_.join();
    }
  }

 private:
  Session(std::vector<std::string> roots, Clock::duration latency, std::shared_ptr<Shared> shared, uint64_t number)
      : roots_(std::move(roots)),
        latency_(latency),
        shared_(std::move(shared)),
        number_(number),
        inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

  // Watches `folder` and every folder below it. False when `folder` itself
  // cannot be watched; folders below that cannot be (gone, unreadable, no
  // watches left) are passed over.
  bool watchTree(const std::string& folder) {
    if (!addWatch(folder)) return false;
    fs::Enumerator walk(folder);
    while (walk.next()) {
      const fs::Entry* entry = walk.entry();
      if (!entry || !entry->isDirectory) continue;
      if (!addWatch(walk.path())) walk.skipDescendants();
    }
    return true;
  }

  bool addWatch(const std::string& folder) {
    int wd = ::inotify_add_watch(inotify_.get(), folder.c_str(), kWatchMask);
    if (wd < 0) return false;
    watches_[wd] = folder;  // an inode watched already keeps its descriptor
    return true;
  }

  // A folder moved away: its watches would report under a stale path. If it
  // moved within the tree, its arrival watches it again under the new one.
  void unwatchTree(const std::string& folder) {
    for (auto it = watches_.begin(); it != watches_.end();) {
      if (it->second == folder || isBelow(it->second, folder)) {
        ::inotify_rm_watch(inotify_.get(), it->first);
        it = watches_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void note(const std::string& folder) {
    if (noted_.insert(folder).second) batch_.push_back(folder);
  }

  void readEvents() {
    alignas(struct inotify_event) char buffer[64 * 1024];
    for (;;) {
      ssize_t n = ::read(inotify_.get(), buffer, sizeof buffer);
      if (n <= 0) return;  // EAGAIN: all read
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(at);
        at += sizeof(struct inotify_event) + event->len;
        handle(*event);
      }
    }
  }

  void handle(const struct inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      // Changes were lost: everything may have changed.
      for (const std::string& root : roots_) note(root);
      return;
    }
    auto watch = watches_.find(event.wd);
    if (watch == watches_.end()) return;
    if (event.mask & IN_IGNORED) {
      watches_.erase(watch);
      return;
    }
    const std::string folder = watch->second;
    note(folder);
    if (event.len == 0 || !(event.mask & IN_ISDIR)) return;
    const std::string child = folder + "/" + event.name;
    if (event.mask & IN_MOVED_FROM) unwatchTree(child);
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) watchTree(child);
  }

  void deliver() {
    dispatch::mainQueue()->async([shared = shared_, number = number_, paths = std::move(batch_)] {
      if (shared->liveSession.load() == number && shared->callback) shared->callback(paths);
    });
    batch_.clear();
    noted_.clear();
  }

  void run() {
    constexpr Clock::time_point kNoBatch = Clock::time_point::max();
    Clock::time_point deadline = kNoBatch;
    for (;;) {
      int timeout = -1;
      if (deadline != kNoBatch) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        timeout = left > 0 ? static_cast<int>(left) : 0;
      }
      struct pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
      if (::poll(fds, 2, timeout) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[0].revents & (POLLERR | POLLNVAL)) return;
      if (fds[0].revents & POLLIN) readEvents();
      if (!batch_.empty() && deadline == kNoBatch) deadline = Clock::now() + latency_;
      if (deadline != kNoBatch && Clock::now() >= deadline) {
        deliver();
        deadline = kNoBatch;
      }
    }
  }

  const std::vector<std::string> roots_;
  const Clock::duration latency_;
  const std::shared_ptr<Shared> shared_;
  const uint64_t number_;
  UniqueFd inotify_;
  UniqueFd wake_;
  std::map<int, std::string> watches_;
  std::vector<std::string> batch_;
  std::set<std::string> noted_;
  std::thread thread_;
};

FileEventStream::FileEventStream(std::vector<std::string> paths, std::chrono::milliseconds latency,
                                 Callback callback)
    : paths_(std::move(paths)), latency_(latency), shared_(std::make_shared<Shared>(std::move(callback))) {}

FileEventStream::~FileEventStream() { stop(); }

bool FileEventStream::start() {
  if (session_) return true;
  const uint64_t number = ++sessionsStarted_;
  // Live before the thread starts, so its first batch is not dropped.
  shared_->liveSession.store(number);
  session_ = Session::open(paths_, latency_, shared_, number);
  if (!session_) shared_->liveSession.store(0);
  return session_ != nullptr;
}

void FileEventStream::stop() {
  shared_->liveSession.store(0);
  session_.reset();
}

bool FileEventStream::isStarted() const { return session_ != nullptr; }

}  // namespace platform
