#pragma once
// A URL kept as its string, like the platform URLs the rest of the code was
// written against. File URLs are "file://" + the percent-encoded path; any
// byte string round-trips, because file names here need not be UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Encodes every byte outside the URL path set (letters, digits, "-._~",
// "!$&'()*+,;=:@/") as %XX. Non-ASCII bytes are encoded byte by byte.
std::string percentEncodePath(std::string_view path);

// Strict decoding: a "%" not followed by two hex digits, or an escape that
// yields NUL, makes the whole string undecodable.
std::optional<std::string> percentDecode(std::string_view text);

class Url {
 public:
  Url() = default;
  // The string as given, like a URL made from a string: nothing is encoded.
  explicit Url(std::string absoluteString) : text_(std::move(absoluteString)) {}

  // "file://" + encoded path; directories get a trailing "/".
  static Url fileURLWithPath(std::string_view path, bool isDirectory = false);

  const std::string& absoluteString() const { return text_; }
  bool isFileURL() const { return text_.rfind("file://", 0) == 0; }

  // The decoded path of a file URL without a trailing "/" (except for "/").
  // The empty string for any other URL or one that does not decode.
  std::string path() const;
  std::string lastPathComponent() const;
  std::string pathExtension() const;

  Url appendingPathComponent(std::string_view name, bool isDirectory = false) const;

  bool operator==(const Url& other) const = default;

 private:
  std::string text_;
};

}  // namespace platform
