#pragma once
// What may be called on an object across a connection: its selectors, the
// typed arguments of each, and whether a reply comes back. Both ends check
// every call against the interface, the sender before it sends and the
// receiver before it dispatches, so handlers only ever see the declared types.
//
//   auto progress = std::make_shared<Interface>("Progress", std::vector<Method>{
//       {"processedWithUrl:size:", {Arg::string(), Arg::int64()}},
//   });
//   Method{"getVersionWithReply:", {}, /*hasReply=*/true, {Arg::string()}};
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ipc/ipc_value.h"

namespace platform::ipc {

class Interface;

struct Arg {
  Type type = Type::Null;
  // Arrays: the type every element must have. Objects never nest in arrays.
  Type element = Type::Null;
  // Objects: the interface the peer may call on the object.
  std::shared_ptr<const Interface> interface;
  // Null is accepted in place of the value.
  bool optional = false;

  static Arg of(Type type, Type element = Type::Null) {
    Arg arg;
    arg.type = type;
    arg.element = element;
    return arg;
  }
  static Arg boolean() { return of(Type::Bool); }
  static Arg int64() { return of(Type::Int64); }
  static Arg string() { return of(Type::String); }
  static Arg data() { return of(Type::Data); }
  static Arg arrayOf(Type element) { return of(Type::Array, element); }
  static Arg object(std::shared_ptr<const Interface> interface, bool optional = false) {
    Arg arg = of(Type::Object);
    arg.interface = std::move(interface);
    arg.optional = optional;
    return arg;
  }
};

struct Method {
  std::string selector;
  std::vector<Arg> arguments = {};
  bool hasReply = false;
  std::vector<Arg> reply = {};
};

class Interface {
 public:
  Interface(std::string name, std::vector<Method> methods)
      : name_(std::move(name)), methods_(std::move(methods)) {}

  const std::string& name() const { return name_; }
  const std::vector<Method>& methods() const { return methods_; }
  // nullptr when the interface has no such selector.
  const Method* method(std::string_view selector) const;

 private:
  std::string name_;
  std::vector<Method> methods_;
};

// Whether `values` match `declaredArgs` exactly: same count, each of its declared
// type (null only where optional), array elements of the declared type.
// `why` receives a short reason when they do not.
bool conforms(const Value::Array& values, const std::vector<Arg>& declaredArgs, std::string* why = nullptr);

}  // namespace platform::ipc
