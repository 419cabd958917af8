#include "platform/ipc/ipc_message.h"

namespace platform::ipc {
namespace {

class Writer {
 public:
  Writer(size_t limit, const ObjectExporter& exportObject) : limit_(limit), exportObject_(exportObject) {}

  bool u8(uint8_t v) { return raw(&v, 1); }
  bool u32(uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    return raw(b, 4);
  }
  bool u64(uint64_t v) {
    unsigned char b[8];
    for (int i = 7; i >= 0; --i, v >>= 8) b[i] = static_cast<unsigned char>(v);
    return raw(b, 8);
  }
  bool bytes(const void* data, size_t size) {
    if (size > UINT32_MAX) return false;
    return u32(static_cast<uint32_t>(size)) && raw(data, size);
  }

  bool value(const Value& v, int depth) {
    if (depth > kMaxDepth) return false;
    if (!u8(static_cast<uint8_t>(v.type()))) return false;
    switch (v.type()) {
      case Type::Null: return true;
      case Type::Bool: return u8(v.boolean() ? 1 : 0);
      case Type::Int64: return u64(static_cast<uint64_t>(v.int64()));
      case Type::String:
        return isValidUtf8(v.string()) && bytes(v.string().data(), v.string().size());
      case Type::Data: return bytes(v.data().data(), v.data().size());
      case Type::Array: {
        const auto& items = v.array();
        if (items.size() > UINT32_MAX || !u32(static_cast<uint32_t>(items.size()))) return false;
        for (const auto& item : items)
          if (!value(item, depth + 1)) return false;
        return true;
      }
      case Type::Object: {
        const auto* ref = v.object();
        if (ref->remote) return false;  // a proxy cannot be handed back to its owner
        uint64_t id = ref->exported ? (exportObject_ ? exportObject_(ref->exported) : 0) : ref->id;
        return id != 0 && u64(id);
      }
    }
    return false;
  }

  // An array in place, without copying it into a value first.
  bool array(const Value::Array& items, int depth) {
    if (depth > kMaxDepth || items.size() > UINT32_MAX) return false;
    if (!u8(static_cast<uint8_t>(Type::Array)) || !u32(static_cast<uint32_t>(items.size()))) return false;
    for (const auto& item : items)
      if (!value(item, depth + 1)) return false;
    return true;
  }

  std::string take() { return std::move(out_); }

 private:
  bool raw(const void* data, size_t size) {
    if (out_.size() + size > limit_) return false;
    out_.append(static_cast<const char*>(data), size);
    return true;
  }

  size_t limit_;
  const ObjectExporter& exportObject_;
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  bool atEnd() const { return pos_ == in_.size(); }
  size_t remaining() const { return in_.size() - pos_; }
  const std::string& why() const { return why_; }

  bool fail(std::string reason) {
    if (why_.empty()) why_ = std::move(reason);
    return false;
  }

  bool u8(uint8_t& v) {
    if (remaining() < 1) return fail("truncated");
    v = static_cast<uint8_t>(in_[pos_++]);
    return true;
  }
  bool u32(uint32_t& v) {
    if (remaining() < 4) return fail("truncated");
    v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(in_[pos_++]);
    return true;
  }
  bool u64(uint64_t& v) {
    if (remaining() < 8) return fail("truncated");
    v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(in_[pos_++]);
    return true;
  }
  bool bytes(std::string_view& out) {
    uint32_t size;
    if (!u32(size)) return false;
    if (size > remaining()) return fail("length past the end");
    out = in_.substr(pos_, size);
    pos_ += size;
    return true;
  }
  bool text(std::string& out) {
    std::string_view view;
    if (!bytes(view)) return false;
    if (!isValidUtf8(view)) return fail("string is not UTF-8");
    out.assign(view);
    return true;
  }

  bool value(Value& out, int depth) {
    if (depth > kMaxDepth) return fail("nested too deep");
    if (++values_ > kMaxValues) return fail("too many values");
    uint8_t tag;
    if (!u8(tag)) return false;
    switch (static_cast<Type>(tag)) {
      case Type::Null: out = Value(); return true;
      case Type::Bool: {
        uint8_t b;
        if (!u8(b)) return false;
        if (b > 1) return fail("bool is neither 0 nor 1");
        out = Value(b == 1);
        return true;
      }
      case Type::Int64: {
        uint64_t v;
        if (!u64(v)) return false;
        out = Value(static_cast<int64_t>(v));
        return true;
      }
      case Type::String: {
        std::string s;
        if (!text(s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case Type::Data: {
        std::string_view view;
        if (!bytes(view)) return false;
        out = Value(Value::Bytes(view.begin(), view.end()));
        return true;
      }
      case Type::Array: {
        uint32_t count;
        if (!u32(count)) return false;
        // Every element takes at least its type byte.
        if (count > remaining()) return fail("array count past the end");
        if (count > kMaxValues - values_) return fail("too many values");
        Value::Array items(count);
        for (auto& item : items)
          if (!value(item, depth + 1)) return false;
        out = Value(std::move(items));
        return true;
      }
      case Type::Object: {
        uint64_t id;
        if (!u64(id)) return false;
        if (id == 0) return fail("object id 0");
        out = Value::objectId(id);
        return true;
      }
    }
    return fail("unknown value type " + std::to_string(tag));
  }

 private:
  std::string_view in_;
  size_t pos_ = 0;
  size_t values_ = 0;
  std::string why_;
};

bool kindAllows(const Message& m, std::string& why) {
  switch (m.kind) {
    case MessageKind::Call:
    case MessageKind::OneWay:
      if (m.selector.empty()) why = "call without selector";
      break;
    case MessageKind::Reply:
      if (!m.selector.empty() || m.target != 0) why = "reply with selector or target";
      break;
    case MessageKind::ReplyError:
    case MessageKind::Release:
      if (!m.selector.empty() || !m.arguments.empty()) why = "error or release with content";
      else if ((m.kind == MessageKind::Release) != (m.target != 0)) why = "bad target";
      break;
    default:
      why = "unknown message kind";
  }
  return why.empty();
}

}  // namespace

std::optional<std::string> encodeFrame(const Message& message, size_t maxBodySize,
                                       const ObjectExporter& exportObject) {
  if (message.selector.size() > kMaxSelectorLength) return std::nullopt;
  Writer w(maxBodySize, exportObject);
  bool ok = w.u8(static_cast<uint8_t>(message.kind)) && w.u64(message.id) && w.u64(message.target) &&
            isValidUtf8(message.selector) && w.bytes(message.selector.data(), message.selector.size()) &&
            w.array(message.arguments, 0);
  if (!ok) return std::nullopt;
  std::string body = w.take();
  std::string frame;
  frame.reserve(kFrameHeaderSize + body.size());
  auto size = static_cast<uint32_t>(body.size());
  for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((size >> shift) & 0xFF));
  frame += body;
  return frame;
}

uint32_t frameBodyLength(const unsigned char header[kFrameHeaderSize]) {
  return (uint32_t{header[0]} << 24) | (uint32_t{header[1]} << 16) | (uint32_t{header[2]} << 8) | header[3];
}

std::optional<Message> decodeBody(std::string_view body, std::string* why) {
  Reader r(body);
  Message m;
  uint8_t kind;
  Value arguments;
  bool ok = r.u8(kind) && r.u64(m.id) && r.u64(m.target) && r.text(m.selector);
  if (ok && m.selector.size() > kMaxSelectorLength) ok = r.fail("selector too long");
  ok = ok && r.value(arguments, 0);
  if (ok && arguments.type() != Type::Array) ok = r.fail("arguments are not an array");
  if (ok && !r.atEnd()) ok = r.fail("bytes after the message");
  if (!ok) {
    if (why) *why = r.why();
    return std::nullopt;
  }
  m.kind = static_cast<MessageKind>(kind);
  m.arguments = arguments.array();
  std::string reason;
  if (!kindAllows(m, reason)) {
    if (why) *why = reason;
    return std::nullopt;
  }
  return m;
}

}  // namespace platform::ipc
