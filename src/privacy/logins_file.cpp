#include "privacy/logins_file.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/core/atomic_file.h"
#include "privacy/profile_files.h"

namespace privacy::cleaning {
namespace {

// Keeps the members in the file's own order.
using Json = nlohmann::ordered_json;

// Far more than any real logins.json holds.
constexpr int64_t kMaxLoginsBytes = int64_t{64} << 20;

// A reader, or a crash, sees the old logins.json or the new one; it keeps
// its mode, owner and group. False, with the file untouched, on any failure.
bool replaceFile(const std::string& path, std::string_view bytes) {
  return platform::writeFileAtomically(path, bytes, 0600, /*mustExist=*/true);
}

std::optional<int64_t> idOf(const Json& login) {
  if (!login.is_object()) return std::nullopt;
  auto id = login.find("id");
  if (id == login.end() || !id->is_number_integer()) return std::nullopt;
  if (id->is_number_unsigned() && id->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return id->get<int64_t>();
}

}  // namespace

std::optional<LoginsRemoval> removeLogins(const ProfileFolder& profile, const std::string& name,
                                          const std::set<int64_t>& ids, bool all) {
  if (profile.state != ProfileFileState::Regular) return std::nullopt;
  // Read as the reader reads it: never through a link, never waiting on a pipe.
  bool missing = false;
  const auto text = readProfileFileAt(profile.fd.get(), name, profile.path + "/" + name, kMaxLoginsBytes, &missing);
  if (missing) return LoginsRemoval{};
  if (!text) return std::nullopt;
  Json document = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return std::nullopt;
  auto logins = document.find("logins");
  if (logins == document.end() || !logins->is_array()) return std::nullopt;

  LoginsRemoval result;
  Json kept = Json::array();
  for (auto& login : *logins) {
    const auto id = idOf(login);
    if (all || (id && ids.contains(*id))) {
      if (id) result.removed.insert(*id);
      continue;
    }
    kept.push_back(std::move(login));
  }
  if (kept.size() == logins->size()) return result;  // nothing to write
  *logins = std::move(kept);
  std::string bytes;
  try {
    bytes = document.dump();
  } catch (const Json::exception&) {  // text the parser let through but cannot write back
    return std::nullopt;
  }
  // Replaced in the open profile folder, whatever its path leads to by now.
  if (!replaceFile(pathThrough(profile.fd.get(), name), bytes)) return std::nullopt;
  return result;
}

}  // namespace privacy::cleaning
