#include "privacy/trace_key.h"

namespace privacy {

std::string compositeKey(const std::vector<std::string>& parts) {
  std::string key;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) key.push_back(',');
    for (char c : parts[i]) {
      if (c == '%')
        key += "%25";
      else if (c == ',')
        key += "%2C";
      else
        key.push_back(c);
    }
  }
  return key;
}

std::vector<std::string> keyParts(std::string_view key) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    if (c == ',') {
      parts.emplace_back();
      continue;
    }
    if (c == '%' && i + 2 < key.size() && key[i + 1] == '2') {
      const char low = key[i + 2];
      if (low == '5') {
        parts.back().push_back('%');
        i += 2;
        continue;
      }
      if (low == 'C' || low == 'c') {
        parts.back().push_back(',');
        i += 2;
        continue;
      }
    }
    parts.back().push_back(c);
  }
  return parts;
}

}  // namespace privacy
