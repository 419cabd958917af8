#pragma once
// CookieStore stands in for the platform's shared HTTP cookie storage of a
// group container: the cookies that applications of one group share. Here
// the store is one property-list file in the group container's folder,
// rewritten atomically (a reader sees the old or the new list, never a mix)
// and readable by its owner only (mode 0600, in a folder of mode 0700,
// whatever they were before a write).
//
// A CookieStore is a cheap handle on the file: make one wherever it is needed
// and let it go; nothing is cached, every call reads the file afresh. A cookie
// is identified by its domain, name and path. Any thread: changes from this
// process are serialised, so two of them never lose each other's work.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/types.h"

namespace platform {

struct HTTPCookie {
  std::string name{};
  std::string value{};
  std::string domain{};
  std::string path = "/";
  std::optional<Date> expiresDate{};  // absent: a session cookie
  bool isSecure = false;
  bool isHTTPOnly = false;

  // Same domain, name and path: the same cookie, whatever its value.
  bool sameCookie(const HTTPCookie& other) const {
    return domain == other.domain && name == other.name && path == other.path;
  }
  bool operator==(const HTTPCookie&) const = default;
};

class CookieStore {
 public:
  // The store shared by the applications of a group container ("Cookies").
  static CookieStore sharedCookieStorage(std::string_view groupContainerIdentifier);

  explicit CookieStore(std::string filePath) : filePath_(std::move(filePath)) {}

  const std::string& filePath() const { return filePath_; }

  // The cookies in stored order: none when the file does not exist yet;
  // nothing when it exists but is not a cookie list (damaged, unreadable).
  // Records without a name or a domain are left out.
  std::optional<std::vector<HTTPCookie>> cookies() const;

  // Adds the cookie, or replaces the stored one that is the same cookie.
  // False, with the store unchanged, when it cannot be read or written.
  bool setCookie(const HTTPCookie& cookie);

  // Removes the stored cookie that is the same cookie. True when it was there
  // and the store was written.
  bool deleteCookie(const HTTPCookie& cookie);

  // Removes every stored cookie for which `matches` is true, in one write.
  // The cookies removed (none: nothing written), or nothing, with the store
  // unchanged, when it cannot be read or written.
  std::optional<std::vector<HTTPCookie>> deleteCookies(const std::function<bool(const HTTPCookie&)>& matches);

 private:
  std::string filePath_;
};

}  // namespace platform
