#include "platform/ipc/ipc_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ipc/user_socket.h"

namespace platform::ipc {

// Shared by the listener, its accepting thread, which may outlive it by one
// accept, and the tokens of the connections it took.
struct Listener::Core : std::enable_shared_from_this<Core> {
  UniqueFd socket;
  UniqueFd wakeRead;
  UniqueFd wakeWrite;
  Delegate delegate;
  std::atomic<bool> stopped{false};
  std::atomic<bool> resumed{false};
  std::atomic<size_t> maxConnections{0};
  std::atomic<size_t> open{0};
  size_t maxPerUser = 0;
  size_t maxWaitingPerUser = 0;
  std::mutex usersMutex;  // guards the two maps
  std::map<uid_t, size_t> openByUser;
  std::map<uid_t, std::deque<UniqueFd>> waitingByUser;

  void wake() {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite.get(), &byte, 1);
  }

  // Counts one taken connection of `user` until it closes.
  std::shared_ptr<void> openToken(uid_t user) {
    open.fetch_add(1);
    {
      std::lock_guard lock(usersMutex);
      ++openByUser[user];
    }
    return std::shared_ptr<void>(nullptr, [weak = weak_from_this(), user](void*) {
      if (auto core = weak.lock()) {
        {
          std::lock_guard lock(core->usersMutex);
          if (--core->openByUser[user] == 0) core->openByUser.erase(user);
        }
        core->open.fetch_sub(1);
        core->wake();
      }
    });
  }

  bool full() const {
    const size_t cap = maxConnections;
    return cap != 0 && open >= cap;
  }

  void take(UniqueFd client, uid_t user) {
    auto connection = Connection::adopt(std::move(client), "ipc connection");
    // Counted from before the delegate resumes it, so that it can never
    // close uncounted.
    connection->keepWhileOpen(openToken(user));
    bool accepted = false;
    try {
      accepted = delegate(connection);
    } catch (...) {
      accepted = false;
    }
    if (!accepted) connection->invalidate();
  }

  // A connection that waited for its user's place takes the first one free.
  void takeWaiting() {
    while (!full()) {
      UniqueFd client;
      uid_t user = 0;
      {
        std::lock_guard lock(usersMutex);
        for (auto it = waitingByUser.begin(); it != waitingByUser.end(); ++it) {
          auto open = openByUser.find(it->first);
          if (open != openByUser.end() && open->second >= maxPerUser) continue;
          user = it->first;
          client = std::move(it->second.front());
          it->second.pop_front();
          if (it->second.empty()) waitingByUser.erase(it);
          break;
        }
      }
      if (!client.valid()) return;
      take(std::move(client), user);
    }
  }

  // Takes a new connection, lets it wait for its user's place, or closes it.
  void arrived(UniqueFd client) {
    auto user = peerUserId(client.get());
    if (!user) return;
    if (maxPerUser != 0) {
      std::lock_guard lock(usersMutex);
      auto open = openByUser.find(*user);
      if (open != openByUser.end() && open->second >= maxPerUser) {
        auto& waiting = waitingByUser[*user];
        if (waiting.size() < maxWaitingPerUser) waiting.push_back(std::move(client));
        return;
      }
    }
    take(std::move(client), *user);
  }

  void acceptLoop() {
    while (!stopped) {
      takeWaiting();
      pollfd fds[2] = {{full() ? -1 : socket.get(), POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) {
        char bytes[64];
        while (::read(wakeRead.get(), bytes, sizeof(bytes)) > 0) {
        }
        continue;  // stopped, or a connection closed: look again
      }
      if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      UniqueFd client(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client.valid()) {
        // Out of descriptors: wait a little rather than spin.
        if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      arrived(std::move(client));
    }
  }
};

std::shared_ptr<Listener> Listener::create(UniqueFd listeningSocket, Delegate shouldAcceptNewConnection) {
  auto core = std::make_shared<Core>();
  core->socket = std::move(listeningSocket);
  core->delegate = std::move(shouldAcceptNewConnection);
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

Listener::~Listener() { invalidate(); }

void Listener::setMaxConnections(size_t count) { core_->maxConnections = count; }

void Listener::setMaxConnectionsPerUser(size_t count, size_t waiting) {
  core_->maxPerUser = count;
  core_->maxWaitingPerUser = waiting;
}

void Listener::resume() {
  if (core_->resumed.exchange(true) || !core_->wakeRead.valid()) return;
  std::thread([core = core_] { core->acceptLoop(); }).detach();
}

void Listener::invalidate() {
  if (core_->stopped.exchange(true)) return;
  if (core_->wakeWrite.valid()) core_->wake();
}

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
