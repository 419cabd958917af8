#include "platform/fs/type_identifier.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using namespace platform;

struct FileRow {
  std::string_view extension;
  std::string_view identifier;
  std::string_view kind;  // the abstract type it must conform to
};

// Real extensions with the identifiers other code matches words of.
const std::vector<FileRow> kFiles = {
    {"jpg", "public.jpeg", "public.image"},
    {"JPEG", "public.jpeg", "public.image"},
    {"png", "public.png", "public.image"},
    {"gif", "com.compuserve.gif", "public.image"},
    {"heic", "public.heic", "public.image"},
    {"cr2", "com.canon.cr2-raw-image", "public.image"},
    {"mp4", "public.mpeg-4", "public.movie"},
    {"MOV", "com.apple.quicktime-movie", "public.movie"},
    {"mkv", "org.matroska.mkv", "public.movie"},
    {"mp3", "public.mp3", "public.audio"},
    {"wav", "com.microsoft.waveform-audio", "public.audio"},
    {"flac", "org.xiph.flac", "public.audio"},
    {"m4a", "com.apple.m4a-audio", "public.audio"},
    {"txt", "public.plain-text", "public.text"},
    {"cpp", "public.c-plus-plus-source", "public.source-code"},
    {"py", "public.python-script", "public.plain-text"},
    {"pdf", "com.adobe.pdf", "public.data"},
    {"docx", "org.openxmlformats.wordprocessingml.document", "public.composite-content"},
    {"zip", "public.zip-archive", "public.archive"},
    {"gz", "org.gnu.gnu-zip-archive", "public.archive"},
    {"dmg", "com.apple.disk-image-udif", "public.archive"},
    {"pkg", "com.apple.installer-package-archive", "public.data"},
    {"unknownext", "public.data", "public.item"},
    {"", "public.data", "public.item"},
};

TEST(TypeIdentifier, FileExtensionsMapToRealIdentifiers) {
  for (const FileRow& row : kFiles) {
    SCOPED_TRACE(row.extension);
    std::string_view type = typeIdentifierForFileExtension(row.extension);
    EXPECT_EQ(type, row.identifier);
    EXPECT_TRUE(conformsTo(type, row.kind));
    EXPECT_TRUE(conformsTo(type, "public.item"));
  }
}

TEST(TypeIdentifier, MediaKindsDoNotOverlap) {
  const std::vector<std::string_view> kinds = {uti::kImage, uti::kMovie, uti::kAudio};
  for (const FileRow& row : kFiles) {
    int matches = 0;
    for (std::string_view kind : kinds) matches += conformsTo(row.identifier, kind);
    EXPECT_LE(matches, 1) << row.identifier;
  }
  EXPECT_FALSE(conformsTo("public.jpeg", "public.movie"));
  EXPECT_FALSE(conformsTo("public.image", "public.jpeg"));  // conformance runs upwards only
  EXPECT_FALSE(conformsTo("org.example.unknown", "public.item"));
  EXPECT_TRUE(conformsTo("org.example.unknown", "org.example.unknown"));
}

TEST(TypeIdentifier, DirectoriesArePackagesOnlyByKnownExtension) {
  struct Row {
    std::string_view extension;
    std::string_view identifier;
    bool package;
  };
  for (const Row& row : std::vector<Row>{{"app", "com.apple.application-bundle", true},
                                         {"framework", "com.apple.framework", true},
                                         {"prefPane", "com.apple.systempreference.prefpane", true},
                                         {"photoslibrary", "com.apple.photos.library", true},
                                         {"sparsebundle", "com.apple.disk-image-sparsebundle", true},
                                         {"pkg", "com.apple.installer-package", true},
                                         {"d", "public.folder", false},
                                         {"txt", "public.folder", false},
                                         {"", "public.folder", false}}) {
    SCOPED_TRACE(row.extension);
    EXPECT_EQ(isPackageExtension(row.extension), row.package);
    std::string_view type = typeIdentifierForDirectoryExtension(row.extension);
    EXPECT_EQ(type, row.identifier);
    EXPECT_TRUE(conformsTo(type, "public.directory"));
    EXPECT_EQ(conformsTo(type, "com.apple.package"), row.package);
  }
}

TEST(TypeIdentifier, ExtensionIsTheTextAfterTheLastDot) {
  struct Row {
    std::string_view name, extension;
  };
  for (const Row& row : std::vector<Row>{{"a.tar.gz", "gz"},
                                         {"photo.JPG", "JPG"},
                                         {".bashrc", ""},
                                         {"Makefile", ""},
                                         {"trailing.", ""},
                                         {".config.json", "json"}}) {
    EXPECT_EQ(extensionOf(row.name), row.extension) << row.name;
  }
}

TEST(TypeIdentifier, ThemeIconsFollowTheKind) {
  EXPECT_EQ(themeIconNameForType("public.folder"), "folder");
  EXPECT_EQ(themeIconNameForType("public.jpeg"), "image-x-generic");
  EXPECT_EQ(themeIconNameForType("public.mpeg-4"), "video-x-generic");
  EXPECT_EQ(themeIconNameForType("public.mp3"), "audio-x-generic");
  EXPECT_EQ(themeIconNameForType("com.apple.application-bundle"), "application-x-executable");
  EXPECT_EQ(themeIconNameForType("public.data"), "text-x-generic");
}

}  // namespace
