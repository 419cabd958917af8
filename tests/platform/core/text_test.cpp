#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::textOfField;

TEST(Text, FieldTextStopsAtNulStaysInsideTheFieldAndRepairsUtf8) {
  struct Case {
    const char* name;
    std::string field;
    std::string expected;
  } cases[] = {
      {"plain", std::string("Linux\0garbage", 13), "Linux"},
      {"no NUL: the whole field", "x86_64", "x86_64"},
      {"empty", std::string("\0abc", 4), ""},
      {"valid UTF-8 kept", "h\xC3\xA9te", "h\xC3\xA9te"},
      {"stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
      {"truncated sequence is one replacement", "a\xE2\x82z", "a\xEF\xBF\xBDz"},
      {"overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"sequence cut by the field's end", "ok\xF0\x9F", "ok\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textOfField(c.field.data(), c.field.size()), c.expected);
  }
}

}  // namespace
