#pragma once
// Property lists in memory and on disk, over libplist.
//
// A `Value` is a plain value tree (copies are deep and independent) of the
// eight property-list kinds. Reading is strict: bytes that are not a complete
// XML or binary property list give no value, never a partial one. Writing goes
// to a temporary file beside the target and is renamed over it, so a reader
// sees either the old file or the new one.
//
//   auto root = platform::plist::readFile(path);              // XML or binary
//   if (auto* dict = root ? root->dictionary() : nullptr)
//     if (auto name = dict->string("File Name")) use(*name);
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/types.h"

namespace platform::plist {

class Value;
class Dictionary;
using Array = std::vector<Value>;
using Data = std::vector<uint8_t>;

enum class Kind { Boolean, Integer, Real, String, Data, Date, Array, Dictionary };
enum class Format { Xml, Binary };

// A dictionary that keeps its keys in insertion order (the order of the file
// when read), so rewriting someone else's property list keeps its layout.
// Lookups are linear: property-list dictionaries are small.
class Dictionary {
 public:
  using Entry = std::pair<std::string, Value>;
  using const_iterator = std::vector<Entry>::const_iterator;
  using iterator = std::vector<Entry>::iterator;

  Dictionary() = default;
  Dictionary(std::initializer_list<Entry> entries);

  size_t size() const;
  bool empty() const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  const_iterator begin() const;
  const_iterator end() const;
  iterator begin();
  iterator end();

  // nullptr when the key is absent.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // Replaces the value in place, or appends the key.
  void set(std::string key, Value value);
  // False when the key was absent.
  bool erase(std::string_view key);

  // Typed lookups: nothing when the key is absent or holds another kind.
  std::optional<bool> boolean(std::string_view key) const;
  std::optional<int64_t> integer(std::string_view key) const;
  std::optional<double> real(std::string_view key) const;
  const std::string* string(std::string_view key) const;
  const Array* array(std::string_view key) const;
  const Dictionary* dictionary(std::string_view key) const;

  bool operator==(const Dictionary& other) const;

 private:
  std::vector<Entry> entries_;
};

class Value {
 public:
  Value() : v_(std::string()) {}  // the empty string
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<int64_t>(i)) {}
  Value(int64_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Data d) : v_(std::move(d)) {}
  Value(Date d) : v_(d) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Dictionary d) : v_(std::move(d)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }

  // Each answers nothing (or nullptr) when the value is of another kind.
  // integer() does not convert reals, real() does not convert integers.
  std::optional<bool> boolean() const;
  std::optional<int64_t> integer() const;
  std::optional<double> real() const;
  const std::string* string() const { return std::get_if<std::string>(&v_); }
  const Data* data() const { return std::get_if<Data>(&v_); }
  std::optional<Date> date() const;
  const Array* array() const { return std::get_if<Array>(&v_); }
  Array* array() { return std::get_if<Array>(&v_); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&v_); }
  Dictionary* dictionary() { return std::get_if<Dictionary>(&v_); }

  bool operator==(const Value& other) const { return v_ == other.v_; }

 private:
  // Order matches Kind.
  std::variant<bool, int64_t, double, std::string, Data, Date, Array, Dictionary> v_;
};

// Dictionary's inline members need Value complete.
inline size_t Dictionary::size() const { return entries_.size(); }
inline bool Dictionary::empty() const { return entries_.empty(); }
inline Dictionary::const_iterator Dictionary::begin() const { return entries_.begin(); }
inline Dictionary::const_iterator Dictionary::end() const { return entries_.end(); }
inline Dictionary::iterator Dictionary::begin() { return entries_.begin(); }
inline Dictionary::iterator Dictionary::end() { return entries_.end(); }

// XML or binary, told apart by the content. Nothing for damaged, truncated or
// empty input, or input larger than the reader accepts (64 MiB).
std::optional<Value> parse(std::string_view bytes);
std::optional<Value> readFile(const std::string& path);

// The encoded bytes; nothing only when the library fails.
std::optional<std::string> serialize(const Value& root, Format format);

// Atomic replace: temporary file in the same folder, fsync, rename. A new file
// gets mode 0644 and an existing file keeps its mode; with `privateFile` the
// file is 0600 afterwards whatever it was.
// False, with the target untouched, when any step fails.
bool writeFile(const std::string& path, const Value& root, Format format, bool privateFile = false);

}  // namespace platform::plist
