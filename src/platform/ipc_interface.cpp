/*
 * Finds a declared method by its selector and checks lists of values against their declared types.
 * conforms compares the counts first, then passes each value to conformsOne and stops at the first
 * mismatch, whose reason goes into why.
 */
#include "platform/ipc_interface.h"

namespace platform::ipc {

const Method* Interface::method(std::string_view selector) const {
  for (const auto& m : methods_)
    if (m.selector == selector) return &m;
  return nullptr;
}

namespace {

bool conformsOne(const Value& value, const Arg& spec, std::string* why) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  // Null is settled before the types are compared, so an optional argument accepts it whatever its
  // declared type.
  if (value.isNull()) return spec.optional ? true : fail("null for a required argument");
  if (value.type() != spec.type)
    return fail(std::string(typeName(value.type())) + " where " + typeName(spec.type) + " is declared");
  if (spec.type != Type::Array) return true;
  // Objects are refused as elements even if declared; an empty array passes.
  for (const auto& element : value.array())
    if (element.type() != spec.element || element.type() == Type::Object)
      return fail(std::string("array element of type ") + typeName(element.type()));
  return true;
}

}  // namespace

bool conforms(const Value::Array& values, const std::vector<Arg>& specs, std::string* why) {
  if (values.size() != specs.size()) {
    if (why) *why = "expected " + std::to_string(specs.size()) + " values, got " + std::to_string(values.size());
    return false;
  }
  for (size_t i = 0; i < values.size(); ++i)
    if (!conformsOne(values[i], specs[i], why)) return false;
  return true;
}

}  // namespace platform::ipc
