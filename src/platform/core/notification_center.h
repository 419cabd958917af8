#pragma once
// Named notifications within the process (for example
// "<File Name>changeLanguage").
//
// `defaultCenter()` lives for the whole process. Observers are called
// synchronously on the posting thread, in the order they were added; an
// observer may add or remove observers (including itself) while it runs. A
// removal made on another thread while a post is under way may still let that
// post reach the observer once, so an observer must not outlive what it
// captures until removeObserver() has returned on the posting thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Notification {
  std::string name;
};

class NotificationCenter {
 public:
  using Observer = std::function<void(const Notification&)>;
  // Never 0, so 0 can mean "no observer".
  using Token = uint64_t;

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();

  Token addObserver(std::string name, Observer observer);
  // Unknown tokens are ignored.
  void removeObserver(Token token);
  void post(std::string_view name);

 private:
  struct Entry {
    Token token;
    std::string name;
    std::shared_ptr<Observer> observer;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
  Token next_ = 1;
};

}  // namespace platform
