#pragma once
// Uniform type identifiers in the platform's own reverse-DNS style
// ("public.jpeg", "com.apple.quicktime-movie", "public.folder"), derived from
// a name's extension, with their conformance ("public.jpeg" is a
// "public.image"). Code elsewhere matches words of these identifiers, so they
// are the real ones, not made-up names.
//
// Every returned view points at static storage and never dangles.
#include <string_view>

namespace platform {

// Well-known identifiers the rest of the code compares against.
namespace uti {
inline constexpr std::string_view kItem = "public.item";
inline constexpr std::string_view kData = "public.data";
inline constexpr std::string_view kFolder = "public.folder";
inline constexpr std::string_view kDirectory = "public.directory";
inline constexpr std::string_view kPackage = "com.apple.package";
inline constexpr std::string_view kSymlink = "public.symlink";
inline constexpr std::string_view kImage = "public.image";
inline constexpr std::string_view kMovie = "public.movie";
inline constexpr std::string_view kAudio = "public.audio";
inline constexpr std::string_view kText = "public.text";
inline constexpr std::string_view kArchive = "public.archive";
}  // namespace uti

// The identifier of a regular file by its extension (without the dot,
// matched case-insensitively); "public.data" when the extension is unknown.
std::string_view typeIdentifierForFileExtension(std::string_view extension);

// The identifier of a directory: the package kind for a package extension
// ("com.apple.application-bundle" for "app", "com.apple.package" for other
// package kinds), "public.folder" otherwise.
std::string_view typeIdentifierForDirectoryExtension(std::string_view extension);

// Whether a directory with this extension is a package (shown as one item).
bool isPackageExtension(std::string_view extension);

// The extension of a file name: the text after the last dot, empty when the
// name has no dot or only a leading one (".bashrc").
std::string_view extensionOf(std::string_view name);

// True when `type` is `parent` or one of its descendants in the conformance
// hierarchy. Unknown identifiers conform to nothing but themselves.
bool conformsTo(std::string_view type, std::string_view parent);

// A freedesktop theme icon name for the type ("folder", "image-x-generic",
// "text-x-generic" for anything without a closer match).
std::string_view themeIconNameForType(std::string_view type);

}  // namespace platform
