/*
 * Maps name extensions to type identifiers, answers whether one type conforms to another, and
 * picks an icon name for a type. One static table of rows is the source for all three: an index
 * built from it on first use serves the extension lookups and the parent links, and the
 * conformance search climbs those links upward. The icon rules are themselves conformance tests,
 * and their results for the table's types are cached on the first icon request. Nothing is changed
 * after it is built, so lookups need no lock, and a new type normally needs only a new row.
 */
#include "platform/fs/type_identifier.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// One declared type: its identifier, the types it conforms to directly, and
// the extensions that name it. `package` types describe directories.
struct TypeRow {
  // Also the key by which other rows refer to this one as a parent, so a changed spelling here
  // must be changed in their `parents` too.
  std::string_view identifier;
  // Direct parents only; more distant ancestors are found by the search in conformsTo. A parent
  // may stand later in the table, as public.zip-archive does for the docx row, because links are
  // resolved by name after the whole table is read.
  std::vector<std::string_view> parents;
  // Written in lower case and without the dot, because lookups lower the asked extension but
  // compare it with these exactly as they stand. A row without extensions is reachable only as a
  // parent or by its identifier.
  std::vector<std::string_view> extensions;
  // Chooses which of the two extension maps the row feeds. That is how "pkg" can appear twice: as
  // a file it is com.apple.installer-package-archive, as a directory com.apple.installer-package.
  bool package = false;
};

// Abstract types first, then concrete ones grouped by kind. An extension
// names at most one file type and one package type.
const std::vector<TypeRow>& typeTable() {
  // Built on the first call and kept until the program ends. The views in the rows point at string
  // literals, so identifiers handed to callers stay valid without a copy.
  static const std::vector<TypeRow> rows = {
      // Hierarchy.
      {"public.item", {}, {}},
      {"public.content", {}, {}},
      {"public.data", {"public.item"}, {}},
      {"public.directory", {"public.item"}, {}},
      {"public.folder", {"public.directory"}, {}},
      {"public.symlink", {"public.item"}, {}},
      {"com.apple.package", {"public.directory"}, {}},
      {"com.apple.application", {"public.data"}, {}},
      {"public.executable", {"public.item"}, {}},
      {"public.composite-content", {"public.content"}, {}},
      {"public.text", {"public.data", "public.content"}, {}},
      {"public.plain-text", {"public.text"}, {"txt", "text"}},
      {"public.source-code", {"public.plain-text"}, {}},
      {"public.script", {"public.source-code"}, {}},
      {"public.shell-script", {"public.script"}, {"sh", "bash", "zsh", "command"}},
      {"public.image", {"public.data", "public.content"}, {}},
      {"public.camera-raw-image", {"public.image"}, {}},
      {"public.audiovisual-content", {"public.data", "public.content"}, {}},
      {"public.movie", {"public.audiovisual-content"}, {}},
      {"public.video", {"public.movie"}, {}},
      {"public.audio", {"public.audiovisual-content"}, {}},
      {"public.archive", {"public.data"}, {}},
      {"public.disk-image", {"public.archive"}, {}},
      {"public.font", {"public.data", "public.content"}, {}},

      // Images.
      {"public.jpeg", {"public.image"}, {"jpg", "jpeg", "jpe", "jfif"}},
      {"public.png", {"public.image"}, {"png"}},
      {"com.compuserve.gif", {"public.image"}, {"gif"}},
      {"public.tiff", {"public.image"}, {"tif", "tiff"}},
      {"com.microsoft.bmp", {"public.image"}, {"bmp"}},
      {"public.heic", {"public.image"}, {"heic"}},
      {"public.heif", {"public.image"}, {"heif"}},
      {"org.webmproject.webp", {"public.image"}, {"webp"}},
      {"public.svg-image", {"public.image"}, {"svg"}},
      {"com.microsoft.ico", {"public.image"}, {"ico"}},
      {"com.apple.icns", {"public.image"}, {"icns"}},
      {"com.adobe.photoshop-image", {"public.image"}, {"psd"}},
      {"com.truevision.tga-image", {"public.image"}, {"tga"}},
      {"com.adobe.raw-image", {"public.camera-raw-image"}, {"dng"}},
      {"com.canon.cr2-raw-image", {"public.camera-raw-image"}, {"cr2"}},
      {"com.nikon.raw-image", {"public.camera-raw-image"}, {"nef"}},
      {"com.sony.arw-raw-image", {"public.camera-raw-image"}, {"arw"}},

      // Movies.
      {"public.mpeg-4", {"public.movie"}, {"mp4", "mpeg4"}},
      {"com.apple.m4v-video", {"public.movie"}, {"m4v"}},
      {"com.apple.quicktime-movie", {"public.movie"}, {"mov", "qt"}},
      {"public.avi", {"public.movie"}, {"avi"}},
      {"public.mpeg", {"public.movie"}, {"mpg", "mpeg", "m1v", "vob"}},
      {"public.mpeg-2-transport-stream", {"public.movie"}, {"ts", "mts", "m2ts"}},
      {"public.3gpp", {"public.movie"}, {"3gp", "3gpp"}},
      {"public.3gpp2", {"public.movie"}, {"3g2"}},
      {"org.matroska.mkv", {"public.movie"}, {"mkv"}},
      {"org.webmproject.webm", {"public.movie"}, {"webm"}},
      {"com.microsoft.windows-media-wmv", {"public.movie"}, {"wmv"}},
      {"com.adobe.flash.video", {"public.movie"}, {"flv"}},

      // Audio.
      {"public.mp3", {"public.audio"}, {"mp3"}},
      {"com.microsoft.waveform-audio", {"public.audio"}, {"wav", "wave"}},
      {"public.aiff-audio", {"public.audio"}, {"aif", "aiff"}},
      {"public.aifc-audio", {"public.audio"}, {"aifc"}},
      {"com.apple.m4a-audio", {"public.audio"}, {"m4a"}},
      {"com.apple.protected-mpeg-4-audio", {"public.audio"}, {"m4p"}},
      {"public.aac-audio", {"public.audio"}, {"aac"}},
      {"org.xiph.flac", {"public.audio"}, {"flac"}},
      {"org.xiph.ogg-vorbis", {"public.audio"}, {"ogg", "oga"}},
      {"org.xiph.opus", {"public.audio"}, {"opus"}},
      {"com.microsoft.windows-media-wma", {"public.audio"}, {"wma"}},
      {"com.apple.coreaudio-format", {"public.audio"}, {"caf"}},
      {"public.midi-audio", {"public.audio"}, {"mid", "midi"}},

      // Text and documents.
      {"public.utf8-plain-text", {"public.plain-text"}, {}},
      {"public.log", {"public.plain-text"}, {"log"}},
      {"net.daringfireball.markdown", {"public.plain-text"}, {"md", "markdown"}},
      {"public.comma-separated-values-text", {"public.plain-text"}, {"csv"}},
      {"public.tab-separated-values-text", {"public.plain-text"}, {"tsv"}},
      {"public.rtf", {"public.text"}, {"rtf"}},
      {"public.html", {"public.text"}, {"html", "htm", "xhtml"}},
      {"public.xml", {"public.text"}, {"xml"}},
      {"public.json", {"public.text"}, {"json"}},
      {"public.yaml", {"public.plain-text"}, {"yaml", "yml"}},
      {"com.apple.property-list", {"public.data"}, {"plist"}},
      {"com.adobe.pdf", {"public.data", "public.composite-content"}, {"pdf"}},
      {"com.adobe.postscript", {"public.data"}, {"ps", "eps"}},
      {"com.microsoft.word.doc", {"public.data", "public.composite-content"}, {"doc"}},
      {"org.openxmlformats.wordprocessingml.document", {"public.zip-archive", "public.composite-content"}, {"docx"}},
      {"com.microsoft.excel.xls", {"public.data", "public.composite-content"}, {"xls"}},
      {"org.openxmlformats.spreadsheetml.sheet", {"public.zip-archive", "public.composite-content"}, {"xlsx"}},
      {"com.microsoft.powerpoint.ppt", {"public.data", "public.composite-content"}, {"ppt"}},
      {"org.openxmlformats.presentationml.presentation", {"public.zip-archive", "public.composite-content"}, {"pptx"}},
      {"org.oasis-open.opendocument.text", {"public.zip-archive", "public.composite-content"}, {"odt"}},
      {"org.oasis-open.opendocument.spreadsheet", {"public.zip-archive", "public.composite-content"}, {"ods"}},
      {"org.oasis-open.opendocument.presentation", {"public.zip-archive", "public.composite-content"}, {"odp"}},
      {"com.apple.iwork.pages.sffpages", {"public.zip-archive", "public.composite-content"}, {"pages"}},
      {"com.apple.iwork.numbers.sffnumbers", {"public.zip-archive", "public.composite-content"}, {"numbers"}},
      {"com.apple.iwork.keynote.sffkey", {"public.zip-archive", "public.composite-content"}, {"key"}},
      {"org.idpf.epub-container", {"public.zip-archive", "public.composite-content"}, {"epub"}},
      {"public.vcard", {"public.text"}, {"vcf", "vcard"}},
      {"com.apple.ical.ics", {"public.text"}, {"ics"}},

      // Source code.
      {"public.c-source", {"public.source-code"}, {"c"}},
      {"public.c-header", {"public.source-code"}, {"h"}},
      {"public.c-plus-plus-source", {"public.source-code"}, {"cpp", "cc", "cxx", "c++"}},
      {"public.c-plus-plus-header", {"public.source-code"}, {"hpp", "hh", "hxx", "h++"}},
      {"public.objective-c-source", {"public.source-code"}, {"m"}},
      {"public.objective-c-plus-plus-source", {"public.source-code"}, {"mm"}},
      {"public.swift-source", {"public.source-code"}, {"swift"}},
      {"com.sun.java-source", {"public.source-code"}, {"java"}},
      {"public.assembly-source", {"public.source-code"}, {"s", "asm"}},
      {"public.python-script", {"public.script"}, {"py"}},
      {"public.ruby-script", {"public.script"}, {"rb"}},
      {"public.perl-script", {"public.script"}, {"pl", "pm"}},
      {"public.php-script", {"public.script"}, {"php"}},
      {"com.netscape.javascript-source", {"public.script"}, {"js", "mjs"}},
      {"public.css", {"public.plain-text"}, {"css"}},
      {"com.apple.xcode.strings-text", {"public.plain-text"}, {"strings"}},

      // Archives and disk images.
      {"public.zip-archive", {"public.archive"}, {"zip"}},
      {"public.tar-archive", {"public.archive"}, {"tar"}},
      {"org.gnu.gnu-zip-archive", {"public.archive"}, {"gz", "gzip"}},
      {"org.gnu.gnu-zip-tar-archive", {"public.archive"}, {"tgz"}},
      {"public.bzip2-archive", {"public.archive"}, {"bz2"}},
      {"org.tukaani.xz-archive", {"public.archive"}, {"xz"}},
      {"org.7-zip.7-zip-archive", {"public.archive"}, {"7z"}},
      {"com.rarlab.rar-archive", {"public.archive"}, {"rar"}},
      {"com.sun.java-archive", {"public.zip-archive", "public.executable"}, {"jar"}},
      {"org.debian.deb-archive", {"public.archive"}, {"deb"}},
      {"com.redhat.rpm-archive", {"public.archive"}, {"rpm"}},
      {"com.apple.disk-image-udif", {"public.disk-image"}, {"dmg"}},
      {"public.iso-image", {"public.disk-image"}, {"iso"}},
      {"com.apple.installer-package-archive", {"public.archive"}, {"pkg"}},

      // Executables and fonts.
      {"com.microsoft.windows-executable", {"public.executable", "public.data"}, {"exe"}},
      {"com.apple.mach-o-dylib", {"public.executable", "public.data"}, {"dylib"}},
      {"public.truetype-ttf-font", {"public.font"}, {"ttf"}},
      {"public.opentype-font", {"public.font"}, {"otf"}},
      {"com.apple.database", {"public.data"}, {"db", "sqlite", "sqlite3"}},

      // Packages: directories shown as one item.
      {"com.apple.application-bundle", {"com.apple.application", "com.apple.bundle", "com.apple.package"}, {"app"}, true},
      {"com.apple.bundle", {"public.directory", "com.apple.package"}, {"bundle"}, true},
      {"com.apple.framework", {"com.apple.bundle", "com.apple.package"}, {"framework"}, true},
      {"com.apple.plugin", {"com.apple.bundle", "com.apple.package"}, {"plugin"}, true},
      {"com.apple.kernel-extension", {"com.apple.bundle", "com.apple.package"}, {"kext"}, true},
      {"com.apple.xpc-service", {"com.apple.bundle", "com.apple.package"}, {"xpc"}, true},
      {"com.apple.application-and-system-extension", {"com.apple.bundle", "com.apple.package"}, {"appex"}, true},
      {"com.apple.installer-package", {"com.apple.package"}, {"pkg"}, true},
      {"com.apple.installer-meta-package", {"com.apple.package"}, {"mpkg"}, true},
      {"com.apple.systempreference.prefpane", {"com.apple.bundle", "com.apple.package"}, {"prefpane"}, true},
      {"com.apple.quicklook-generator", {"com.apple.bundle", "com.apple.package"}, {"qlgenerator"}, true},
      {"com.apple.metadata-importer", {"com.apple.bundle", "com.apple.package"}, {"mdimporter"}, true},
      {"com.apple.systempreference.screen-saver", {"com.apple.bundle", "com.apple.package"}, {"saver"}, true},
      {"com.apple.dashboard-widget", {"com.apple.bundle", "com.apple.package"}, {"wdgt"}, true},
      {"com.apple.xcode.docset", {"com.apple.bundle", "com.apple.package"}, {"docset"}, true},
      {"com.apple.xcode.project", {"com.apple.package"}, {"xcodeproj"}, true},
      {"com.apple.xcode.workspace", {"com.apple.package"}, {"xcworkspace"}, true},
      {"com.apple.dt.playground", {"com.apple.package"}, {"playground"}, true},
      {"com.apple.rtfd", {"com.apple.package", "public.composite-content"}, {"rtfd"}, true},
      {"com.apple.photos.library", {"com.apple.package"}, {"photoslibrary"}, true},
      {"com.apple.iphoto.library", {"com.apple.package"}, {"photolibrary"}, true},
      {"com.apple.aperture.library", {"com.apple.package"}, {"aplibrary"}, true},
      {"com.apple.disk-image-sparsebundle", {"com.apple.package", "public.disk-image"}, {"sparsebundle"}, true},
      {"com.apple.itunes.library", {"com.apple.package"}, {"musiclibrary"}, true},
  };
  return rows;
}

// Changes only the letters A to Z, whatever the locale; other bytes, including those of multi-byte
// characters, pass through as they are. "JPG" becomes "jpg".
std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Indexes built once from the table (static initialisation is thread-safe).
struct Index {
  // The keys are owned strings, since lookups arrive with a freshly lowered std::string; the
  // values are views of the table's identifiers and so outlive that temporary key.
  std::unordered_map<std::string, std::string_view> fileTypes;     // extension -> identifier
  std::unordered_map<std::string, std::string_view> packageTypes;  // extension -> identifier
  // Holds an entry for each row, with an empty list for a root such as public.item. An identifier
  // that is not in the table has no entry at all.
  std::unordered_map<std::string_view, std::vector<std::string_view>> parents;

  Index() {
    for (const TypeRow& row : typeTable()) {
      auto& owners = row.package ? packageTypes : fileTypes;
      // emplace keeps the first owner: if two rows of the same kind named one extension, the
      // earlier row would win and the later one would be passed over without a sign.
      for (std::string_view ext : row.extensions) owners.emplace(std::string(ext), row.identifier);
      auto& list = parents[row.identifier];
      // Appends instead of assigning, so two rows with the same identifier would have their
      // parents joined.
      list.insert(list.end(), row.parents.begin(), row.parents.end());
    }
  }
};

const Index& index() {
  // Constructed on first use rather than at program start, so a lookup made during another file's
  // static initialisation still finds it complete.
  static const Index instance;
  return instance;
}

}  // namespace

std::string_view extensionOf(std::string_view name) {
  // The last dot decides: "archive.tar.gz" gives "gz". A name that ends in a dot gives an empty
  // view, because the substring then starts at the very end. The result is a view into `name` and
  // is valid only as long as the caller's text is.
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

std::string_view typeIdentifierForFileExtension(std::string_view extension) {
  // Without an extension there is nothing to look up, so the answer is the same as for an unknown
  // one.
  if (extension.empty()) return uti::kData;
  const auto& types = index().fileTypes;
  auto it = types.find(asciiLower(extension));
  // The package map is not consulted, so a regular file named "x.app" is plain public.data. "PDF"
  // is lowered to "pdf" and gives com.adobe.pdf.
  return it == types.end() ? uti::kData : it->second;
}

std::string_view typeIdentifierForDirectoryExtension(std::string_view extension) {
  if (extension.empty()) return uti::kFolder;
  const auto& types = index().packageTypes;
  auto it = types.find(asciiLower(extension));
  // The file map is not consulted either: a directory called "notes.txt" is a public.folder, while
  // "Tool.APP" is a com.apple.application-bundle.
  return it == types.end() ? uti::kFolder : it->second;
}

bool isPackageExtension(std::string_view extension) {
  // Judges the extension alone, so the caller must already know that the entry is a directory:
  // "pkg" is true here although a regular file may carry it too.
  return !extension.empty() && index().packageTypes.contains(asciiLower(extension));
}

bool conformsTo(std::string_view type, std::string_view parent) {
  // Settles equality before any lookup, which is what lets an identifier that is not in the table
  // conform to itself.
  if (type == parent) return true;
  const auto& parents = index().parents;
  // The hierarchy is a small DAG; a breadth-first search with a visited list
  // stays cheap and safe against a cycle slipping into the table.
  std::vector<std::string_view> queue{type};
  // Indexed on purpose: push_back may move the queue's storage, which would invalidate iterators.
  // Entries are not taken out, so the queue doubles as the list of visited types. For
  // com.apple.framework against public.item it grows to framework, bundle, package, directory, and
  // the parent of directory is the match.
  for (size_t i = 0; i < queue.size(); ++i) {
    auto it = parents.find(queue[i]);
    // A type without a row has no known parents; the search goes on with the rest of the queue.
    if (it == parents.end()) continue;
    for (std::string_view up : it->second) {
      // Tested before the visited check, so the search stops at the first link that reaches
      // `parent`.
      if (up == parent) return true;
      bool seen = false;
      // Types with several parents meet again higher up: com.apple.framework reaches
      // com.apple.package both directly and through com.apple.bundle, and it is queued once.
      for (std::string_view q : queue) seen = seen || q == up;
      if (!seen) queue.push_back(up);
    }
  }
  return false;
}

namespace {

// Takes the icon of the first rule whose parent the type conforms to, so the order of the rules
// decides wherever a type fits several. It runs the conformance search up to once per rule, which
// is why results for known types are cached by the caller.
std::string_view iconByRules(std::string_view type) {
  struct IconRule {
    std::string_view parent;
    std::string_view icon;
  };
  // Most specific first.
  static constexpr std::array<IconRule, 14> rules = {{
      {"public.symlink", "emblem-symbolic-link"},
      {"public.folder", "folder"},
      {"com.apple.application-bundle", "application-x-executable"},
      {"com.apple.package", "package-x-generic"},
      {"public.image", "image-x-generic"},
      {"public.movie", "video-x-generic"},
      {"public.audio", "audio-x-generic"},
      {"com.adobe.pdf", "application-pdf"},
      {"public.composite-content", "x-office-document"},
      {"public.script", "text-x-script"},
      {"public.archive", "package-x-generic"},
      {"public.font", "font-x-generic"},
      {"public.executable", "application-x-executable"},
      {"public.directory", "folder"},
  }};
  // A docx type is both composite content and, through zip, an archive; the composite rule stands
  // earlier, so it gets "x-office-document". An application bundle is also a package, and a PDF is
  // also composite content, so their own rules must stay ahead of the broader ones.
  for (const IconRule& rule : rules)
    if (conformsTo(type, rule.parent)) return rule.icon;
  // Reached by types that fit no rule, such as public.data, public.json or an identifier that is
  // not in the table.
  return "text-x-generic";
}

}  // namespace

std::string_view themeIconNameForType(std::string_view type) {
  // Every walk asks this once per node: answer known types from a table.
  static const auto icons = [] {
    std::unordered_map<std::string_view, std::string_view> table;
    // The keys are views of the static rows and the values are views of literals, so the cached
    // table owns no text and nothing in it can dangle. Since the answers are fixed here, they must
    // come from the same rules as the fallback below.
    for (const TypeRow& row : typeTable()) table.emplace(row.identifier, iconByRules(row.identifier));
    return table;
  }();
  auto it = icons.find(type);
  // An identifier outside the table is worked out anew on each call and not added, which keeps the
  // shared table read-only. It conforms only to itself, and the rules name types that have rows,
  // so it ends at the generic text icon.
  return it != icons.end() ? it->second : iconByRules(type);
}

}  // namespace platform
