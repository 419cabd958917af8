#include "platform/ipc/ipc_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/dispatch.h"
#include "platform/ipc/user_socket.h"

namespace platform::ipc {

namespace {

// The accepting thread's nice value. The backlog is served in arrival order,
// whoever the peers are: a thread that takes peers in no faster than the
// work they bring lets a flood of connections from one user queue every
// other user's client behind it. Only a process allowed to (root) gets it.
constexpr int kAcceptNice = -10;
// Tasks the listener's own thread may have queued before the accepting
// thread leaves further peers in the backlog.
constexpr size_t kMostPosted = 1024;

}  // namespace

bool leftSilently(int fd) {
  char byte;
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

bool hasUnreadBytes(int fd) {
  int unread = 0;
  return ::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0;
}

// Shared by the listener and its two threads, which may outlive it.
struct Listener::Core {
  UniqueFd socket;
  UniqueFd wakeRead;
  UniqueFd wakeWrite;
  Arrival arrival;
  std::atomic<bool> stopped{false};
  std::atomic<bool> resumed{false};

  std::mutex mutex;  // guards the tasks
  std::condition_variable posted;
  std::deque<std::function<void()>> tasks;

  void wake() {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite.get(), &byte, 1);
  }

  bool busy() {
    std::lock_guard lock(mutex);
    return tasks.size() >= kMostPosted;
  }

  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex);
      tasks.push_back(std::move(task));
    }
    posted.notify_one();
  }

  void runPosted() {
    ::pthread_setname_np(::pthread_self(), "ipc-arrivals");
    for (;;) {
      std::function<void()> task;
      bool wasBusy;
      {
        std::unique_lock lock(mutex);
        posted.wait(lock, [this] { return stopped || !tasks.empty(); });
        if (tasks.empty()) return;
        wasBusy = tasks.size() >= kMostPosted;
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      try {
        task();
      } catch (...) {
      }
      if (wasBusy) wake();
    }
  }

  void acceptLoop() {
    ::pthread_setname_np(::pthread_self(), "ipc-accept");
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kAcceptNice);
    while (!stopped) {
      // While the listener's own thread is behind, peers wait in the backlog.
      const bool listening = !busy();
      pollfd fds[2] = {{listening ? socket.get() : -1, POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) {
        char bytes[64];
        while (::read(wakeRead.get(), bytes, sizeof(bytes)) > 0) {
        }
        continue;
      }
      if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      UniqueFd client(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client.valid()) {
        // Out of descriptors: wait a little rather than spin.
        if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      if (leftSilently(client.get())) continue;
      auto user = peerUserId(client.get());
      if (!user) continue;
      arrival(std::move(client), *user);
    }
  }
};

std::shared_ptr<Listener> Listener::sorting(UniqueFd listeningSocket, Arrival arrival) {
  auto core = std::make_shared<Core>();
  core->socket = std::move(listeningSocket);
  core->arrival = std::move(arrival);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0) {
    core->wakeRead = UniqueFd(pipeFds[0]);
    core->wakeWrite = UniqueFd(pipeFds[1]);
  }
  // A connection that goes away between poll and accept must not block us.
  int flags = ::fcntl(core->socket.get(), F_GETFL);
  if (flags >= 0) ::fcntl(core->socket.get(), F_SETFL, flags | O_NONBLOCK);
  return std::shared_ptr<Listener>(new Listener(std::move(core)));
}

std::shared_ptr<Listener> Listener::create(UniqueFd listeningSocket, Delegate shouldAcceptNewConnection) {
  auto delegate = std::make_shared<Delegate>(std::move(shouldAcceptNewConnection));
  auto listener = sorting(std::move(listeningSocket), nullptr);
  std::weak_ptr<Core> weak = listener->core_;
  listener->core_->arrival = [weak, delegate](UniqueFd client, uid_t) {
    auto core = weak.lock();
    if (!core) return;
    auto fd = std::make_shared<UniqueFd>(std::move(client));
    core->post([fd, delegate] {
      auto connection = Connection::adopt(std::move(*fd), "ipc connection");
      // The delegate's checks take a while: off this thread, they never
      // hold up the peers behind this one.
      dispatch::globalQueue()->async([delegate, connection] {
        bool accepted = false;
        try {
          accepted = (*delegate)(connection);
        } catch (...) {
          accepted = false;
        }
        if (!accepted) connection->invalidate();
      });
    });
  };
  return listener;
}

Listener::~Listener() { invalidate(); }

void Listener::resume() {
  if (core_->resumed.exchange(true) || !core_->wakeRead.valid()) return;
  // Started from here, not from the raised accepting thread, so that the
  // threads it starts in turn keep the default priority.
  std::thread([core = core_] { core->runPosted(); }).detach();
  std::thread([core = core_] { core->acceptLoop(); }).detach();
}

void Listener::invalidate() {
  if (core_->stopped.exchange(true)) return;
  if (core_->wakeWrite.valid()) core_->wake();
  { std::lock_guard lock(core_->mutex); }
  core_->posted.notify_all();
}

void Listener::post(std::function<void()> task) { core_->post(std::move(task)); }

std::string Listener::endpoint() const { return localSocketPath(core_->socket.get()); }

std::string localSocketPath(int socket) {
  sockaddr_un address{};
  socklen_t length = sizeof(address);
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  if (address.sun_family != AF_UNIX || length <= offsetof(sockaddr_un, sun_path)) return {};
  size_t pathLength = length - offsetof(sockaddr_un, sun_path);
  if (pathLength == 0 || address.sun_path[0] == '\0') return {};
  return std::string(address.sun_path, strnlen(address.sun_path, pathLength));
}

}  // namespace platform::ipc
