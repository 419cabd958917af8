#include "platform/ipc/ipc_value.h"

namespace platform::ipc {

const char* typeName(Type type) {
  switch (type) {
    case Type::Null: return "null";
    case Type::Bool: return "bool";
    case Type::Int64: return "int64";
    case Type::String: return "string";
    case Type::Data: return "data";
    case Type::Array: return "array";
    case Type::Object: return "object";
  }
  return "unknown";
}

Value Value::strings(const std::vector<std::string>& items) {
  Array array;
  array.reserve(items.size());
  for (const auto& item : items) array.emplace_back(item);
  return Value(std::move(array));
}

bool Value::boolean() const {
  auto* b = std::get_if<bool>(&v_);
  return b ? *b : false;
}

int64_t Value::int64() const {
  auto* i = std::get_if<int64_t>(&v_);
  return i ? *i : 0;
}

const std::string& Value::string() const {
  static const std::string kEmpty;
  auto* s = std::get_if<std::string>(&v_);
  return s ? *s : kEmpty;
}

const Value::Bytes& Value::data() const {
  static const Bytes kEmpty;
  auto* d = std::get_if<Bytes>(&v_);
  return d ? *d : kEmpty;
}

const Value::Array& Value::array() const {
  static const Array kEmpty;
  auto* a = std::get_if<Array>(&v_);
  return a ? *a : kEmpty;
}

std::vector<std::string> Value::strings() const {
  std::vector<std::string> out;
  for (const auto& element : array())
    if (element.type() == Type::String) out.push_back(element.string());
  return out;
}

std::vector<std::string> Value::takeStrings() {
  std::vector<std::string> out;
  auto* items = std::get_if<Array>(&v_);
  if (!items) return out;
  Array taken = std::move(*items);
  v_ = Array();
  out.reserve(taken.size());
  for (auto& element : taken)
    if (auto* text = std::get_if<std::string>(&element.v_)) out.push_back(std::move(*text));
  return out;
}

bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    uint32_t code;
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + length > n) return false;
    for (size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace platform::ipc
