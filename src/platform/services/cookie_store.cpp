/*
 * Stores the cookies of a group container as an array of dictionaries in one property-list file.
 * Each change takes gWriteMutex, reads the full list through cookies, edits that copy in memory
 * and has writeCookies replace the file. cookieFrom and valueFrom convert single records and must
 * agree on the key names. An unreadable list stops a change before anything is written.
 */
#include "platform/services/cookie_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/core/atomic_file.h"
#include "platform/fs/fs.h"
#include "platform/fs/system_path.h"
#include "platform/resources/plist.h"

namespace platform {
namespace {

// Serialises read-change-write passes of this process.
std::mutex gWriteMutex;

constexpr std::string_view kFileName = "Cookies.plist";

// Only a name and a domain are required. Other missing keys leave the defaults of HTTPCookie, so a
// record without "Path" gets "/" and one without "Expires" is a session cookie.
std::optional<HTTPCookie> cookieFrom(const plist::Value& value) {
  const plist::Dictionary* dict = value.dictionary();
  if (!dict) return std::nullopt;
  const std::string* name = dict->string("Name");
  const std::string* domain = dict->string("Domain");
  if (!name || !domain || name->empty() || domain->empty()) return std::nullopt;
  HTTPCookie cookie;
  cookie.name = *name;
  cookie.domain = *domain;
  if (const std::string* v = dict->string("Value")) cookie.value = *v;
  if (const std::string* p = dict->string("Path")) cookie.path = *p;
  if (const plist::Value* expires = dict->find("Expires")) cookie.expiresDate = expires->date();
  cookie.isSecure = dict->boolean("Secure").value_or(false);
  cookie.isHTTPOnly = dict->boolean("HTTPOnly").value_or(false);
  return cookie;
}

plist::Value valueFrom(const HTTPCookie& cookie) {
  plist::Dictionary dict{
      {"Name", cookie.name},
      {"Value", cookie.value},
      {"Domain", cookie.domain},
      {"Path", cookie.path},
      {"Secure", cookie.isSecure},
      {"HTTPOnly", cookie.isHTTPOnly},
  };
  // The key is left out for a session cookie, which is how cookieFrom recognises one when reading
  // it back.
  if (cookie.expiresDate) dict.set("Expires", *cookie.expiresDate);
  return plist::Value(std::move(dict));
}

bool writeCookies(const std::string& path, const std::vector<HTTPCookie>& cookies) {
  // Cookies are secrets of their owner: the folder and the file are private
  // whatever they were before.
  if (!makePrivateFolder(std::filesystem::path(path).parent_path().string())) return false;
  plist::Array values;
  values.reserve(cookies.size());
  for (const auto& cookie : cookies) values.push_back(valueFrom(cookie));
  return plist::writeFile(path, plist::Value(std::move(values)), plist::Format::Xml, /*privateFile=*/true);
}

}  // namespace

CookieStore CookieStore::sharedCookieStorage(std::string_view groupContainerIdentifier) {
  std::string folder = homeDirectory() + "/.local/share/sweepora/group-containers/";
  folder += groupContainerIdentifier;
  return CookieStore(folder + "/" + std::string(kFileName));
}

// Takes no lock, so the changing methods can call it while they hold gWriteMutex.
std::optional<std::vector<HTTPCookie>> CookieStore::cookies() const {
  // A missing file is an empty store, which lets the first setCookie create it; returning nullopt
  // here would make that call fail.
  if (!fs::fileExists(filePath_)) return std::vector<HTTPCookie>{};
  auto root = plist::readFile(filePath_);
  const plist::Array* values = root ? root->array() : nullptr;
  if (!values) return std::nullopt;
  std::vector<HTTPCookie> out;
  out.reserve(values->size());
  for (const auto& value : *values)
    if (auto cookie = cookieFrom(value)) out.push_back(std::move(*cookie));
  return out;
}

bool CookieStore::setCookie(const HTTPCookie& cookie) {
  if (cookie.name.empty() || cookie.domain.empty()) return false;
  // Locked before the read, not just the write: otherwise two threads could start from the same
  // list and the later write would drop the other's cookie. The mutex is shared by all handles,
  // whatever their file.
  std::lock_guard lock(gWriteMutex);
  auto current = cookies();
  if (!current) return false;
  auto same = std::find_if(current->begin(), current->end(),
                           [&](const HTTPCookie& c) { return c.sameCookie(cookie); });
  // Replacing in place keeps the cookie's position; a new one goes to the end.
  if (same != current->end())
    *same = cookie;
  else
    current->push_back(cookie);
  return writeCookies(filePath_, *current);
}

bool CookieStore::deleteCookie(const HTTPCookie& cookie) {
  std::lock_guard lock(gWriteMutex);
  auto current = cookies();
  if (!current) return false;
  auto removed = std::erase_if(*current, [&](const HTTPCookie& c) { return c.sameCookie(cookie); });
  // Nothing matched, so the file is not rewritten; false therefore means either "not there" or a
  // failed read or write.
  if (removed == 0) return false;
  return writeCookies(filePath_, *current);
}

std::optional<std::vector<HTTPCookie>> CookieStore::deleteCookies(
    const std::function<bool(const HTTPCookie&)>& matches) {
  std::lock_guard lock(gWriteMutex);
  auto current = cookies();
  if (!current) return std::nullopt;
  std::vector<HTTPCookie> removed;
  // The callback runs under gWriteMutex, so it must not call setCookie, deleteCookie or
  // deleteCookies, which would deadlock.
  std::erase_if(*current, [&](const HTTPCookie& c) {
    if (!matches(c)) return false;
    removed.push_back(c);
    return true;
  });
  // With no match the write is skipped and an empty list is returned, distinct from the nullopt of
  // a failure.
  if (!removed.empty() && !writeCookies(filePath_, *current)) return std::nullopt;
  return removed;
}

}  // namespace platform
