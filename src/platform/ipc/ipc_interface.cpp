/*
 * Looks up a selector's declaration and checks a list of values against declared arguments,
 * stopping at the first mismatch, whose reason goes to `why` if given.
 */
#include "platform/ipc/ipc_interface.h"

namespace platform::ipc {

// The pointer refers into `methods_`, so it must not outlive the interface; with duplicate
// selectors the first wins.
const Method* Interface::method(std::string_view selector) const {
  for (const auto& m : methods_)
    if (m.selector == selector) return &m;
  return nullptr;
}

namespace {

bool conformsOne(const Value& value, const Arg& declared, std::string* why) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (value.isNull()) return declared.optional ? true : fail("null for a required argument");
  if (value.type() != declared.type)
    return fail(std::string(typeName(value.type())) + " where " + typeName(declared.type) + " is declared");
  if (declared.type != Type::Array) return true;
  // Object elements are refused even if declared as the element type; an empty array passes
  // whatever its element type.
  for (const auto& element : value.array())
    if (element.type() != declared.element || element.type() == Type::Object)
      return fail(std::string("array element of type ") + typeName(element.type()));
  return true;
}

}  // namespace

bool conforms(const Value::Array& values, const std::vector<Arg>& declaredArgs, std::string* why) {
  if (values.size() != declaredArgs.size()) {
    if (why) *why = "expected " + std::to_string(declaredArgs.size()) + " values, got " + std::to_string(values.size());
    return false;
  }
  // The sizes are equal here, so `i` is valid in both; `why` stays untouched on success.
  for (size_t i = 0; i < values.size(); ++i)
    if (!conformsOne(values[i], declaredArgs[i], why)) return false;
  return true;
}

}  // namespace platform::ipc
