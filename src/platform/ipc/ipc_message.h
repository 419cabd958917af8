#pragma once
// The wire form of one IPC message. A frame is a 4-byte big-endian body
// length followed by the body:
//
//   u8 kind | u64 id | u64 target | string selector | array arguments
//
// Values are a type byte and their payload: bool one byte (0 or 1), int64
// eight bytes big-endian, string and data a u32 length and the bytes, array a
// u32 count and the elements, object a u64 id, null nothing.
//
// Decoding is strict: an unknown kind or type, a length past the end, bytes
// left over, a string that is not UTF-8, nesting deeper than kMaxDepth, more
// than kMaxValues values or a field that the kind does not allow makes the
// whole body malformed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ipc/ipc_value.h"

namespace platform::ipc {

enum class MessageKind : uint8_t {
  Call = 1,        // expects a Reply or ReplyError with the same id
  OneWay = 2,      // no answer
  Reply = 3,       // answers the Call with this id
  ReplyError = 4,  // the Call with this id will get no reply
  Release = 5,     // the sender dropped its proxy of object `target`
};

struct Message {
  MessageKind kind = MessageKind::OneWay;
  uint64_t id = 0;      // every message carries one; a reply carries its call's
  uint64_t target = 0;  // 0: the receiver's exported object; else an object it sent
  std::string selector;
  Value::Array arguments;
};

constexpr size_t kFrameHeaderSize = 4;
constexpr int kMaxDepth = 16;
// One-byte values would otherwise let a full-size message cost the receiver
// dozens of times its size in memory.
constexpr size_t kMaxValues = size_t{1} << 20;
constexpr size_t kMaxSelectorLength = 256;

// Gives each exported object that a message carries its id.
using ObjectExporter = std::function<uint64_t(const std::shared_ptr<ExportedObject>&)>;

// The whole frame, header included. Nothing when the body would be larger than
// `maxBodySize` or a value cannot travel (a string that is not UTF-8, a proxy
// of the peer's own object, nesting too deep).
std::optional<std::string> encodeFrame(const Message& message, size_t maxBodySize,
                                       const ObjectExporter& exportObject);

// The body length a frame header announces.
uint32_t frameBodyLength(const unsigned char header[kFrameHeaderSize]);

// One body, strictly. Object values come back holding only their id.
std::optional<Message> decodeBody(std::string_view body, std::string* why = nullptr);

}  // namespace platform::ipc
