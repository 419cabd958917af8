#include "platform/fs/url.h"

namespace platform {
namespace {

bool isPathSafe(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'':
    case '(': case ')': case '*': case '+': case ',': case ';': case '=': case ':':
    case '@': case '/':
      return true;
    default:
      return false;
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kFileScheme = "file://";

}  // namespace

std::string percentEncodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (unsigned char c : path) {
    if (isPathSafe(c)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xF]);
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\0') return std::nullopt;
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]);
    int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    char decoded = static_cast<char>(hi * 16 + lo);
    if (decoded == '\0') return std::nullopt;
    out.push_back(decoded);
    i += 2;
  }
  return out;
}

Url Url::fileURLWithPath(std::string_view path, bool isDirectory) {
  std::string text(kFileScheme);
  text += percentEncodePath(path);
  if (isDirectory && (text.empty() || text.back() != '/')) text.push_back('/');
  return Url(std::move(text));
}

std::string Url::path() const {
  if (!isFileURL()) return {};
  std::string_view rest = std::string_view(text_).substr(kFileScheme.size());
  // "file://localhost/x" names the same file as "file:///x".
  if (rest.rfind("localhost/", 0) == 0) rest.remove_prefix(9);
  auto decoded = percentDecode(rest);
  if (!decoded) return {};
  std::string p = std::move(*decoded);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string Url::lastPathComponent() const {
  std::string p = path();
  if (p == "/") return p;
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string Url::pathExtension() const {
  std::string name = lastPathComponent();
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

Url Url::appendingPathComponent(std::string_view name, bool isDirectory) const {
  std::string text = text_;
  if (!text.empty() && text.back() != '/') text.push_back('/');
  text += percentEncodePath(name);
  if (isDirectory && text.back() != '/') text.push_back('/');
  return Url(std::move(text));
}

}  // namespace platform
