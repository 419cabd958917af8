#pragma once
// The typed values that cross an IPC connection: null, bool, int64, string,
// data, array, and object references.
//
// An object value is a handle to something that can be called across the
// connection. Sending one of our ExportedObjects lets the peer call it back
// over the same connection; on arrival the peer sees it as a RemoteObject
// proxy. Values are plain copies otherwise: each side owns what it receives.
//
// Strings are UTF-8 text (checked on arrival); send bytes that are not text as
// data.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::ipc {

class ExportedObject;
class RemoteObject;

enum class Type : uint8_t { Null = 0, Bool = 1, Int64 = 2, String = 3, Data = 4, Array = 5, Object = 6 };

const char* typeName(Type type);

class Value {
 public:
  using Bytes = std::vector<uint8_t>;
  using Array = std::vector<Value>;

  // One end of an object reference. Outgoing values hold `exported`; values
  // that arrived hold `remote` once the connection has bound them, and only
  // the peer's `id` before that.
  struct ObjectRef {
    std::shared_ptr<ExportedObject> exported;
    std::shared_ptr<RemoteObject> remote;
    uint64_t id = 0;
    bool operator==(const ObjectRef& other) const {
      return exported == other.exported && remote == other.remote && id == other.id;
    }
  };

  Value() = default;  // null
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<int64_t>(i)) {}
  Value(int64_t i) : v_(i) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Bytes bytes) : v_(std::move(bytes)) {}
  Value(Array array) : v_(std::move(array)) {}
  Value(std::shared_ptr<ExportedObject> object) : v_(ObjectRef{std::move(object), nullptr, 0}) {}
  static Value objectId(uint64_t id) { return Value(ObjectRef{nullptr, nullptr, id}); }

  // An array of strings, the shape of every file list.
  static Value strings(const std::vector<std::string>& items);

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::Null; }

  // Each answers the value, or an empty default when the value is of another
  // type. Arguments are checked against their interface before a handler
  // runs, so a handler reading its declared types never sees the default.
  bool boolean() const;
  int64_t int64() const;
  const std::string& string() const;
  const Bytes& data() const;
  const Array& array() const;
  const ObjectRef* object() const { return std::get_if<ObjectRef>(&v_); }
  ObjectRef* object() { return std::get_if<ObjectRef>(&v_); }
  // The elements of an array of strings; non-string elements are skipped.
  std::vector<std::string> strings() const;
  // The same, moved out of the value, which is then an empty array.
  std::vector<std::string> takeStrings();

  bool operator==(const Value& other) const { return v_ == other.v_; }

 private:
  explicit Value(ObjectRef ref) : v_(std::move(ref)) {}
  // Order matches Type.
  std::variant<std::monostate, bool, int64_t, std::string, Bytes, Array, ObjectRef> v_;
};

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);

}  // namespace platform::ipc
