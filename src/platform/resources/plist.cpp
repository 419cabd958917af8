#include "platform/resources/plist.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/core/atomic_file.h"
#include "platform/core/unique_fd.h"

namespace platform::plist {
namespace {

constexpr size_t kMaxInputBytes = 64u << 20;
// Deeper trees are not property lists anyone writes; refusing them keeps the
// recursive conversion off the end of the stack.
constexpr int kMaxDepth = 512;
// libplist keeps dates as seconds from 2001-01-01.
constexpr int64_t kReferenceEpoch = 978307200;

struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct MallocDeleter {
  void operator()(char* p) const { std::free(p); }
};

std::optional<Value> fromNode(plist_t node, int depth);

std::optional<Value> fromArray(plist_t node, int depth) {
  Array out;
  uint32_t n = plist_array_get_size(node);
  out.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    auto item = fromNode(plist_array_get_item(node, i), depth + 1);
    if (!item) return std::nullopt;
    out.push_back(std::move(*item));
  }
  return Value(std::move(out));
}

std::optional<Value> fromDictionary(plist_t node, int depth) {
  Dictionary out;
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(node, &it);
  if (it == nullptr) return std::nullopt;
  std::optional<Value> result;
  for (;;) {
    char* rawKey = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, it, &rawKey, &item);
    std::unique_ptr<char, MallocDeleter> key(rawKey);
    if (item == nullptr) {
      result = Value(std::move(out));
      break;
    }
    auto value = fromNode(item, depth + 1);
    if (!value || !key) break;
    out.set(key.get(), std::move(*value));
  }
  std::free(it);
  return result;
}

std::optional<Value> fromNode(plist_t node, int depth) {
  if (node == nullptr || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT:
    case PLIST_UID: {
      // The library keeps every integer as 64 unsigned bits; the files hold
      // signed values.
      uint64_t u = 0;
      if (plist_get_node_type(node) == PLIST_UID)
        plist_get_uid_val(node, &u);
      else
        plist_get_uint_val(node, &u);
      return Value(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      char* raw = nullptr;
      if (plist_get_node_type(node) == PLIST_KEY)
        plist_get_key_val(node, &raw);
      else
        plist_get_string_val(node, &raw);
      std::unique_ptr<char, MallocDeleter> s(raw);
      return Value(std::string(s ? s.get() : ""));
    }
    case PLIST_DATA: {
      char* raw = nullptr;
      uint64_t len = 0;
      plist_get_data_val(node, &raw, &len);
      std::unique_ptr<char, MallocDeleter> bytes(raw);
      if (!bytes && len != 0) return std::nullopt;
      Data d(reinterpret_cast<const uint8_t*>(bytes.get()), reinterpret_cast<const uint8_t*>(bytes.get()) + len);
      return Value(std::move(d));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      auto since = std::chrono::seconds(kReferenceEpoch + sec) + std::chrono::microseconds(usec);
      return Value(Date(std::chrono::duration_cast<Date::duration>(since)));
    }
    case PLIST_ARRAY:
      return fromArray(node, depth);
    case PLIST_DICT:
      return fromDictionary(node, depth);
    default:
      return std::nullopt;
  }
}

plist_t toNode(const Value& value);

plist_t dateNode(Date date) {
  using namespace std::chrono;
  auto us = duration_cast<microseconds>(date.time_since_epoch()).count() - kReferenceEpoch * 1000000;
  int64_t sec = us / 1000000;
  int64_t usec = us % 1000000;
  if (usec < 0) {
    usec += 1000000;
    sec -= 1;
  }
  // The library's dates are 32-bit seconds; clamp what lies beyond.
  if (sec < INT32_MIN) sec = INT32_MIN, usec = 0;
  if (sec > INT32_MAX) sec = INT32_MAX, usec = 0;
  return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(usec));
}

plist_t toNode(const Value& value) {
  switch (value.kind()) {
    case Kind::Boolean:
      return plist_new_bool(*value.boolean() ? 1 : 0);
    case Kind::Integer:
      return plist_new_uint(static_cast<uint64_t>(*value.integer()));
    case Kind::Real:
      return plist_new_real(*value.real());
    case Kind::String:
      return plist_new_string(value.string()->c_str());
    case Kind::Data: {
      const Data& d = *value.data();
      return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case Kind::Date:
      return dateNode(*value.date());
    case Kind::Array: {
      plist_t node = plist_new_array();
      for (const Value& item : *value.array()) plist_array_append_item(node, toNode(item));
      return node;
    }
    case Kind::Dictionary: {
      plist_t node = plist_new_dict();
      for (const auto& [key, item] : *value.dictionary()) plist_dict_set_item(node, key.c_str(), toNode(item));
      return node;
    }
  }
  return nullptr;
}

}  // namespace

// ---- Dictionary ----

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
  for (const auto& [key, value] : entries) set(key, value);
}

const Value* Dictionary::find(std::string_view key) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  return it == entries_.end() ? nullptr : &it->second;
}

Value* Dictionary::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Dictionary*>(this)->find(key));
}

void Dictionary::set(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

bool Dictionary::erase(std::string_view key) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

std::optional<bool> Dictionary::boolean(std::string_view key) const {
  const Value* v = find(key);
  return v ? v->boolean() : std::nullopt;
}

std::optional<int64_t> Dictionary::integer(std::string_view key) const {
  const Value* v = find(key);
  return v ? v->integer() : std::nullopt;
}

std::optional<double> Dictionary::real(std::string_view key) const {
  const Value* v = find(key);
  return v ? v->real() : std::nullopt;
}

const std::string* Dictionary::string(std::string_view key) const {
  const Value* v = find(key);
  return v ? v->string() : nullptr;
}

const Array* Dictionary::array(std::string_view key) const {
  const Value* v = find(key);
  return v ? v->array() : nullptr;
}

const Dictionary* Dictionary::dictionary(std::string_view key) const {
  const Value* v = find(key);
  return v ? v->dictionary() : nullptr;
}

// Key order is part of the file's layout, not of the value.
bool Dictionary::operator==(const Dictionary& other) const {
  if (size() != other.size()) return false;
  return std::all_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    const Value* v = other.find(e.first);
    return v && *v == e.second;
  });
}

// ---- Value ----

std::optional<bool> Value::boolean() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  return std::nullopt;
}

std::optional<int64_t> Value::integer() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return *i;
  return std::nullopt;
}

std::optional<double> Value::real() const {
  if (auto* d = std::get_if<double>(&v_)) return *d;
  return std::nullopt;
}

std::optional<Date> Value::date() const {
  if (auto* d = std::get_if<Date>(&v_)) return *d;
  return std::nullopt;
}

// ---- reading and writing ----

std::optional<Value> parse(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxInputBytes) return std::nullopt;
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
  PlistPtr root(raw);
  if (!root) return std::nullopt;
  return fromNode(root.get(), 0);
}

std::optional<Value> readFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<uint64_t>(st.st_size) > kMaxInputBytes) return std::nullopt;
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    if (bytes.size() > kMaxInputBytes) return std::nullopt;
  }
  return parse(bytes);
}

std::optional<std::string> serialize(const Value& root, Format format) {
  PlistPtr node(toNode(root));
  if (!node) return std::nullopt;
  char* raw = nullptr;
  uint32_t length = 0;
  if (format == Format::Xml)
    plist_to_xml(node.get(), &raw, &length);
  else
    plist_to_bin(node.get(), &raw, &length);
  std::unique_ptr<char, MallocDeleter> out(raw);
  if (!out) return std::nullopt;
  return std::string(out.get(), length);
}

bool writeFile(const std::string& path, const Value& root, Format format, bool privateFile) {
  auto bytes = serialize(root, format);
  if (!bytes) return false;
  return privateFile ? writePrivateFileAtomically(path, *bytes) : writeFileAtomically(path, *bytes, 0644);
}

}  // namespace platform::plist
