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
#include <thread>

namespace platform::ipc {

// Shared by the listener and its accepting thread, which may outlive it by
// one accept.
struct Listener::Core {
  UniqueFd socket;
  UniqueFd wakeRead;
  UniqueFd wakeWrite;
  Delegate delegate;
  std::atomic<bool> stopped{false};
  std::atomic<bool> resumed{false};

  void acceptLoop() {
    pollfd fds[2] = {{socket.get(), POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
    while (!stopped) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (stopped || fds[1].revents != 0) return;
      if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      UniqueFd client(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client.valid()) {
        // Out of descriptors: wait a little rather than spin.
        if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      auto connection = Connection::adopt(std::move(client), "ipc connection");
      bool accepted = false;
      try {
        accepted = delegate(connection);
      } catch (...) {
        accepted = false;
      }
      if (!accepted) connection->invalidate();
    }
  }
};

std::shared_ptr<Listener> Listener::create(UniqueFd listeningSocket, Delegate shouldAcceptNewConnection) {
  auto core = std::make_shared<Core>();
  core->socket = std::move(listeningSocket);
  core->delegate = std::move(shouldAcceptNewConnection);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) == 0) {
    core->wakeRead = UniqueFd(pipeFds[0]);
    core->wakeWrite = UniqueFd(pipeFds[1]);
  }
  // A connection that goes away between poll and accept must not block us.
  int flags = ::fcntl(core->socket.get(), F_GETFL);
  if (flags >= 0) ::fcntl(core->socket.get(), F_SETFL, flags | O_NONBLOCK);
  return std::shared_ptr<Listener>(new Listener(std::move(core)));
}

Listener::~Listener() { invalidate(); }

void Listener::resume() {
  if (core_->resumed.exchange(true) || !core_->wakeRead.valid()) return;
  std::thread([core = core_] { core->acceptLoop(); }).detach();
}

void Listener::invalidate() {
  if (core_->stopped.exchange(true)) return;
  if (core_->wakeWrite.valid()) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(core_->wakeWrite.get(), &byte, 1);
  }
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
