// Holds every #include under src/ against the layer table in
// docs/architecture.md: no file reaches up a layer, the helper and the relay
// stay on the platform and the protocol, and only the UI folders see Qt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct LayerRow {
  std::string folder;  // "src/helper/", relative to the source folder
  int layer = 0;
  bool qt = false;
  std::vector<std::string> only;  // empty: any folder of a lower or equal layer
};

std::vector<LayerRow> readLayerTable(const fs::path& document) {
  std::ifstream in(document);
  static const std::regex row(R"(^\| `(src/[^`]*)` \| (\d+) \| (yes|no) \|(.*)\|\s*$)");
  static const std::regex folder("`([^`]*)`");
  std::vector<LayerRow> rows;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    LayerRow r{m[1], std::stoi(m[2]), m[3] == "yes", {}};
    std::string only = m[4];
    for (std::sregex_iterator it(only.begin(), only.end(), folder), end; it != end; ++it) {
      r.only.push_back((*it)[1]);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

// The row of the longest folder that holds `path` ("src/x/y.h").
const LayerRow* rowOf(const std::vector<LayerRow>& rows, const std::string& path) {
  const LayerRow* best = nullptr;
  for (const auto& r : rows) {
    if (path.starts_with(r.folder) && (!best || r.folder.size() > best->folder.size())) best = &r;
  }
  return best;
}

struct Include {
  int line;
  std::string target;  // as written between the quotes or brackets
  bool quoted;
};

std::vector<Include> includesOf(const fs::path& file) {
  std::ifstream in(file);
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> out;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::smatch m;
    if (std::regex_search(line, m, include)) out.push_back({number, m[2], m[1] == "\""});
  }
  return out;
}

bool isQtHeader(const std::string& target) {
  return target.size() > 1 && target[0] == 'Q' && (std::isupper(static_cast<unsigned char>(target[1])) ||
                                                   target.starts_with("Qt"));
}

// Every breach of the table by the files below `root`/src, one line each.
std::vector<std::string> layeringBreaches(const fs::path& root, const std::vector<LayerRow>& rows) {
  std::vector<std::string> breaches;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::string path = fs::relative(entry.path(), root).generic_string();
    const LayerRow* own = rowOf(rows, path);
    if (!own) {
      breaches.push_back(path + ": no row in the layer table");
      continue;
    }
    for (const auto& inc : includesOf(entry.path())) {
      std::string where = path + ":" + std::to_string(inc.line) + ": ";
      if (!inc.quoted) {
        if (!own->qt && isQtHeader(inc.target)) breaches.push_back(where + "Qt header <" + inc.target + ">");
        continue;
      }
      std::string target = "src/" + inc.target;
      if (!fs::exists(root / target)) continue;  // a header beside the file, or generated
      const LayerRow* theirs = rowOf(rows, target);
      if (!theirs) {
        breaches.push_back(where + target + " has no row in the layer table");
      } else if (theirs->layer > own->layer) {
        breaches.push_back(where + "includes " + target + " from the higher layer " + theirs->folder);
      } else if (!own->only.empty() && !target.starts_with(own->folder) &&
                 std::none_of(own->only.begin(), own->only.end(),
                              [&](const std::string& f) { return target.starts_with(f); })) {
        breaches.push_back(where + "includes " + target + ", outside what " + own->folder + " may use");
      }
    }
  }
  std::sort(breaches.begin(), breaches.end());
  return breaches;
}

std::string joined(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (const auto& l : lines) out << l << '\n';
  return out.str();
}

TEST(Layering, TheMapHasATableForEveryLayer) {
  auto rows = readLayerTable(fs::path(SWEEPORA_SOURCE_DIR) / "docs/architecture.md");
  ASSERT_GE(rows.size(), 10u) << "the layer table in docs/architecture.md was not found";
  EXPECT_NE(rowOf(rows, "src/platform/gui/fonts.h"), rowOf(rows, "src/platform/core/dispatch.h"));
  EXPECT_TRUE(rowOf(rows, "src/settings/widgets/ui_util.h")->qt);
  EXPECT_FALSE(rowOf(rows, "src/settings/setting_info.h")->qt);
}

// The check itself, on planted trees: each plant must be reported, and the
// same file without the plant must pass.
TEST(Layering, FindsEveryKindOfBreach) {
  struct Case {
    const char* name;
    const char* file;
    const char* include;
    bool breach;
  } cases[] = {
      {"an engine reaching up to a page", "src/model/a.h", "#include \"pages/p.h\"", true},
      {"an engine seeing Qt", "src/privacy/a.cpp", "#include <QString>", true},
      {"the helper reaching into an engine", "src/helper/a.cpp", "#include \"model/m.h\"", true},
      {"the helper on the platform", "src/helper/a.cpp", "#include \"platform/core/x.h\"", false},
      {"a page seeing Qt and the model", "src/pages/a.cpp", "#include <QWidget>\n#include \"model/m.h\"", false},
      {"the shell reaching into a page", "src/shell/a.cpp", "#include \"pages/p.h\"", true},
      {"a page on the shell", "src/pages/a.cpp", "#include \"shell/s.h\"", false},
      {"a file outside every row", "src/elsewhere/a.h", "", true},
  };
  auto rows = readLayerTable(fs::path(SWEEPORA_SOURCE_DIR) / "docs/architecture.md");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir tree;
    tree.writeFile("src/pages/p.h");
    tree.writeFile("src/model/m.h");
    tree.writeFile("src/shell/s.h");
    tree.writeFile("src/platform/core/x.h");
    tree.writeFile(c.file, c.include);
    EXPECT_EQ(!layeringBreaches(tree.path(), rows).empty(), c.breach) << joined(layeringBreaches(tree.path(), rows));
  }
}

TEST(Layering, NoFileIncludesAboveItsLayer) {
  fs::path root(SWEEPORA_SOURCE_DIR);
  auto rows = readLayerTable(root / "docs/architecture.md");
  ASSERT_FALSE(rows.empty());
  auto breaches = layeringBreaches(root, rows);
  EXPECT_TRUE(breaches.empty()) << joined(breaches);
}

}  // namespace
