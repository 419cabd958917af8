#include "platform/ipc/ipc_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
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
#include <vector>

#include "platform/core/dispatch.h"
#include "platform/ipc/user_socket.h"

namespace platform::ipc {

namespace {

// How often a user that holds nothing looks again for a place to take while
// every place is at work.
constexpr auto kRecheck = std::chrono::milliseconds(250);
// The accepting thread's nice value. The backlog is served in arrival order,
// whoever the peers are: a thread that takes peers in no faster than the
// work they bring lets a flood of connections from one user queue every
// other user's client behind it. Only a process allowed to (root) gets it.
constexpr int kAcceptNice = -10;

size_t countOf(const std::map<uid_t, size_t>& counts, uid_t user) {
  auto it = counts.find(user);
  return it == counts.end() ? 0 : it->second;
}

// A peer that hung up without sending anything is worth no connection: it
// costs no check, no thread and no place (a storm of such peers goes by
// cheaply).
bool leftSilently(int fd) {
  char byte;
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void countDown(std::map<uid_t, size_t>& counts, uid_t user) {
  auto it = counts.find(user);
  if (it != counts.end() && --it->second == 0) counts.erase(it);
}

}  // namespace

// Shared by the listener, its accepting thread, which may outlive it by one
// accept, and the tokens of the connections it took.
struct Listener::Core : std::enable_shared_from_this<Core> {
  struct Place {
    std::weak_ptr<Connection> connection;
    uid_t user = 0;
  };
  struct Waiting {
    UniqueFd client;
    uint64_t order = 0;  // arrival, among all users
  };

  UniqueFd socket;
  UniqueFd wakeRead;
  UniqueFd wakeWrite;
  Delegate delegate;
  std::atomic<bool> stopped{false};
  std::atomic<bool> resumed{false};
  size_t maxConnections = 0;
  size_t maxPerUser = 0;
  size_t maxWaitingPerUser = 0;

  std::mutex mutex;       // guards everything below
  bool accepting = true;  // once false, the caps no longer hold either
  uint64_t nextId = 1;
  std::map<uint64_t, Place> places;
  std::map<uid_t, size_t> placesByUser;
  std::map<uid_t, size_t> sharesByUser;
  std::map<uid_t, std::deque<Waiting>> waitingByUser;

  void wake() {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite.get(), &byte, 1);
  }

  bool fullLocked() const { return accepting && maxConnections != 0 && places.size() >= maxConnections; }
  bool shareLeftLocked(uid_t user) const {
    return !accepting || maxPerUser == 0 || countOf(sharesByUser, user) < maxPerUser;
  }

  // Counts `connection` of `user` until it closes: its place, and its user's
  // share, which work for it may hold on to for longer.
  void count(const std::shared_ptr<Connection>& connection, uid_t user) {
    uint64_t id;
    {
      std::lock_guard lock(mutex);
      id = nextId++;
      places[id] = {connection, user};
      ++placesByUser[user];
      ++sharesByUser[user];
    }
    auto release = [weak = weak_from_this(), id, user](bool place) {
      auto core = weak.lock();
      if (!core) return;
      {
        std::lock_guard lock(core->mutex);
        if (place) {
          core->places.erase(id);
          countDown(core->placesByUser, user);
        } else {
          countDown(core->sharesByUser, user);
        }
      }
      core->wake();
    };
    connection->keepWhileOpen(std::shared_ptr<void>(nullptr, [release](void*) { release(true); }));
    connection->keepWhileOpen(std::shared_ptr<void>(nullptr, [release](void*) { release(false); }), true);
  }

  void take(UniqueFd client, uid_t user) {
    auto connection = Connection::adopt(std::move(client), "ipc connection");
    // Counted from before the delegate resumes it, so that it can never
    // close uncounted.
    count(connection, user);
    // The delegate's checks take a while: off this thread, they never hold
    // up the peers behind this one.
    dispatch::globalQueue()->async([self = shared_from_this(), connection] {
      bool accepted = false;
      try {
        accepted = self->delegate(connection);
      } catch (...) {
        accepted = false;
      }
      if (!accepted) connection->invalidate();
    });
  }

  // Free places go to the waiting users that hold least, the one waiting
  // longest first among equals.
  void takeWaiting() {
    for (;;) {
      UniqueFd client;
      uid_t user = 0;
      {
        std::lock_guard lock(mutex);
        if (fullLocked()) return;
        auto best = waitingByUser.end();
        for (auto it = waitingByUser.begin(); it != waitingByUser.end(); ++it) {
          if (!shareLeftLocked(it->first)) continue;
          if (best == waitingByUser.end()) {
            best = it;
            continue;
          }
          const auto held = countOf(sharesByUser, it->first);
          const auto bestHeld = countOf(sharesByUser, best->first);
          if (held < bestHeld || (held == bestHeld && it->second.front().order < best->second.front().order)) best = it;
        }
        if (best == waitingByUser.end()) return;
        user = best->first;
        client = std::move(best->second.front().client);
        best->second.pop_front();
        if (best->second.empty()) waitingByUser.erase(best);
      }
      // It may have given up while it waited.
      if (!leftSilently(client.get())) take(std::move(client), user);
    }
  }

  // While every place is taken and a user that holds nothing waits, the
  // connection that has done least for longest, of the user holding the
  // most places, gives up its place. True when one is needed but every
  // place is at work: then it must look again later.
  bool balance() {
    for (;;) {
      takeWaiting();
      std::vector<Place> candidates;
      std::map<uid_t, size_t> held;
      {
        std::lock_guard lock(mutex);
        if (!fullLocked()) return false;
        bool needed = false;
        for (const auto& [user, queue] : waitingByUser) needed = needed || countOf(sharesByUser, user) == 0;
        if (!needed) return false;
        for (const auto& [id, place] : places) candidates.push_back(place);
        held = placesByUser;
      }
      std::shared_ptr<Connection> victim;
      size_t victimHeld = 0;
      Connection::Activity victimActivity;
      for (const auto& place : candidates) {
        auto connection = place.connection.lock();
        if (!connection || !connection->isValid()) continue;
        const auto activity = connection->activity();
        if (activity.working) continue;
        const size_t userHeld = countOf(held, place.user);
        if (!victim || userHeld > victimHeld ||
            (userHeld == victimHeld && activity.lastWork < victimActivity.lastWork)) {
          victim = std::move(connection);
          victimHeld = userHeld;
          victimActivity = activity;
        }
      }
      if (!victim) return true;
      victim->invalidate("gave its place to a connection of a user that had none");
    }
  }

  // Takes a new connection, lets it wait for a place, or closes it.
  void arrived(UniqueFd client) {
    if (leftSilently(client.get())) return;
    auto user = peerUserId(client.get());
    if (!user) return;
    {
      std::lock_guard lock(mutex);
      if (fullLocked() || !shareLeftLocked(*user)) {
        auto& waiting = waitingByUser[*user];
        // Room is made first from those that left meanwhile.
        if (waiting.size() >= maxWaitingPerUser)
          std::erase_if(waiting, [](const Waiting& w) { return leftSilently(w.client.get()); });
        if (waiting.size() < maxWaitingPerUser) waiting.push_back({std::move(client), nextId++});
        if (waiting.empty()) waitingByUser.erase(*user);
        return;
      }
    }
    take(std::move(client), *user);
  }

  void acceptLoop() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kAcceptNice);
    while (!stopped) {
      const bool recheck = balance();
      bool listening;
      {
        // Beyond the cap a peer is taken in only to learn its user: without
        // shares per user it may as well wait in the backlog.
        std::lock_guard lock(mutex);
        listening = accepting && (!fullLocked() || maxPerUser != 0);
      }
      pollfd fds[2] = {{listening ? socket.get() : -1, POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
      if (::poll(fds, 2, recheck ? static_cast<int>(kRecheck.count()) : -1) < 0) {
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

void Listener::setMaxConnections(size_t count) {
  std::lock_guard lock(core_->mutex);
  core_->maxConnections = count;
}

void Listener::setMaxConnectionsPerUser(size_t count, size_t waiting) {
  std::lock_guard lock(core_->mutex);
  core_->maxPerUser = count;
  core_->maxWaitingPerUser = waiting;
}

size_t Listener::stopAccepting() {
  size_t waiting = 0;
  {
    std::lock_guard lock(core_->mutex);
    core_->accepting = false;
    for (const auto& [user, queue] : core_->waitingByUser) waiting += queue.size();
  }
  if (core_->wakeWrite.valid()) core_->wake();
  return waiting;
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
