#pragma once
// The key by which a cleaner finds a browser entry's store row again, kept in
// the entry's FolderInfo::dbNumber.
//
// A key of one column is that column's text, unchanged. A key of several
// columns joins the parts with ",", each part written with "%" as "%25" and
// "," as "%2C" first, so that keyParts() gives back exactly the parts, also
// when one of them holds a "," or a "%". Digits-only parts read as they
// stand: the key of ids 17 and 17 is "17,17".
#include <string>
#include <string_view>
#include <vector>

namespace privacy {

std::string compositeKey(const std::vector<std::string>& parts);

// The parts of a composite key. A "%" not followed by "25" or "2C" (any
// letter case) is kept as it stands, so a key never fails to split.
std::vector<std::string> keyParts(std::string_view key);

}  // namespace privacy
