/*
 * Checks how isOfKind sorts type identifiers into kinds: it looks for certain pieces of text,
 * whatever their case, and leaves to "other" what fits none of the named kinds. The first test
 * takes identifiers from the platform's extension lookup, the second uses invented ones to reach
 * the edge cases.
 */
#include "duplicates/duplicate_kind.h"

#include <gtest/gtest.h>

#include "platform/fs/type_identifier.h"

namespace {

using duplicates::DuplicateKind;
using duplicates::isOfKind;

TEST(DuplicateKind, KindsFollowTheTypeIdentifiersOfRealExtensions) {
  const struct {
    const char* extension;
    DuplicateKind kind;
  } cases[] = {
      {"mp4", DuplicateKind::video},  {"mov", DuplicateKind::video},     {"mp3", DuplicateKind::music},
      {"wav", DuplicateKind::music},  {"jpg", DuplicateKind::image},     {"JPEG", DuplicateKind::image},
      {"png", DuplicateKind::image},  {"docx", DuplicateKind::documents}, {"gif", DuplicateKind::other},
      {"txt", DuplicateKind::other},  {"zip", DuplicateKind::other},     {"unknownext", DuplicateKind::other},
  };
  const DuplicateKind all[] = {DuplicateKind::video, DuplicateKind::music, DuplicateKind::image,
                               DuplicateKind::documents, DuplicateKind::other};
  for (const auto& c : cases) {
    const auto type = platform::typeIdentifierForFileExtension(c.extension);
    SCOPED_TRACE(std::string(c.extension) + " -> " + std::string(type));
    // Each type is asked about all five kinds, so a wrong extra match fails as surely as a missing
    // one: "mp4" must be video and none of the other four.
    for (auto kind : all) EXPECT_EQ(isOfKind(type, kind), kind == c.kind) << static_cast<int>(kind);
  }
}

TEST(DuplicateKind, NeedlesIgnoreCaseAndATypeMayBeOfTwoKinds) {
  EXPECT_TRUE(isOfKind("public.MPEG-4", DuplicateKind::video));
  EXPECT_TRUE(isOfKind("x.mpeg-4-movie", DuplicateKind::video));
  EXPECT_TRUE(isOfKind("jpeg.document", DuplicateKind::image));
  EXPECT_TRUE(isOfKind("jpeg.document", DuplicateKind::documents));
  // "other" is what remains, so one match with a named kind rules it out, and an empty type, which
  // matches nothing, falls to it.
  EXPECT_FALSE(isOfKind("jpeg.document", DuplicateKind::other));
  EXPECT_TRUE(isOfKind("other", DuplicateKind::other));
  EXPECT_TRUE(isOfKind("", DuplicateKind::other));
}

}  // namespace
