#include <tuple>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/distinct_totals.h"
#include "model/services.h"
#include "platform/core/dispatch.h"

namespace {

using namespace model;

struct FileShape {
  int64_t checked;
  std::vector<int64_t> children;  // checked state of each child
};

FolderInfoPtr node(int64_t checked, int64_t size = 0, std::vector<FolderInfoPtr> children = {}) {
  auto n = FolderInfo::make();
  n->checked = checked;
  n->size = size;
  n->children = std::move(children);
  return n;
}

// Every child gets one grandchild, which no operation may touch.
std::vector<FolderInfoPtr> makeFiles(const std::vector<FileShape>& shapes) {
  std::vector<FolderInfoPtr> files;
  for (const FileShape& shape : shapes) {
    auto file = node(shape.checked);
    file->findex = static_cast<int64_t>(files.size());
    for (int64_t state : shape.children) {
      auto child = node(state, 0, {node(0)});
      child->findex = static_cast<int64_t>(file->children.size());
      file->children.push_back(child);
    }
    files.push_back(file);
  }
  return files;
}

std::vector<FileShape> describe(const std::vector<FolderInfoPtr>& files) {
  std::vector<FileShape> out;
  for (const auto& f : files) {
    FileShape shape{f->checked, {}};
    for (const auto& c : f->children) shape.children.push_back(c->checked);
    out.push_back(shape);
  }
  return out;
}

bool operator==(const FileShape& a, const FileShape& b) { return a.checked == b.checked && a.children == b.children; }

void PrintTo(const FileShape& s, std::ostream* os) {
  *os << s.checked << "{";
  for (auto c : s.children) *os << c << ",";
  *os << "}";
}

constexpr int64_t kModule = 2;

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::dispatch::drainMain();  // this thread is the main queue
    std::vector<Module> modules(12);
    for (auto& m : modules) m.categories.emplace();
    modules[5].categories.reset();  // a module without a category list
    AppModuleService::setAppModulesForTesting(std::move(modules));
  }
  void TearDown() override { AppModuleService::resetForTesting(); }

  Category& install(const std::vector<FileShape>& files, int64_t state) {
    Category c;
    c.title = "c";
    c.files = makeFiles(files);
    c.state = state;
    auto& cats = *AppModuleService::appModules()[kModule].categories;
    cats.assign(1, c);
    return cats[0];
  }
};

TEST_F(SelectionTest, ParentStateFoldsTheChildren) {
  struct Case {
    std::vector<int64_t> children;
    int64_t expected;
  };
  const Case cases[] = {
      {{}, 0}, {{1, 1, 1}, 1}, {{0, 0}, 0}, {{1, 0}, -1}, {{1, -1}, -1}, {{0, -1}, -1}, {{-1, 1, 1}, -1},
  };
  for (const Case& c : cases) {
    std::vector<FolderInfoPtr> nodes;
    for (int64_t s : c.children) nodes.push_back(node(s));
    EXPECT_EQ(AppModuleService::calculateParentState(nodes), c.expected) << ::testing::PrintToString(c.children);
  }
}

TEST_F(SelectionTest, UpdateStatePropagatesDownAndUp) {
  using Opt = std::optional<int64_t>;
  struct Case {
    const char* name;
    std::vector<FileShape> before;
    int64_t stateBefore;
    int64_t state;
    Opt fileIndex, childrenIndex;
    std::vector<FileShape> after;
    int64_t stateAfter;
  };
  const Case cases[] = {
      {"category on", {{0, {0, 0}}, {0, {}}}, 0, 1, -1, -1, {{1, {1, 1}}, {1, {}}}, 1},
      {"category off", {{1, {1, 1}}, {-1, {1, 0}}}, -1, 0, -1, -1, {{0, {0, 0}}, {0, {0, 0}}}, 0},
      {"category on without files", {}, 0, 1, -1, -1, {}, 0},
      {"files only: children keep theirs", {{0, {0, 1}}}, 0, 1, -1, Opt{}, {{1, {0, 1}}}, 1},
      {"every file, one child position: files kept, state recomputed", {{1, {}}, {1, {}}}, 0, 0, -1, 3,
       {{1, {}}, {1, {}}}, 1},
      {"category alone: not recomputed", {{0, {}}}, 0, 1, Opt{}, Opt{}, {{0, {}}}, 1},
      {"one of two children", {{0, {0, 0}}, {1, {}}}, -1, 1, 0, 1, {{-1, {0, 1}}, {1, {}}}, -1},
      {"second child completes the file", {{-1, {0, 1}}, {1, {}}}, -1, 1, 0, 0, {{1, {1, 1}}, {1, {}}}, 1},
      {"second child, other file unchecked", {{-1, {0, 1}}, {0, {}}}, -1, 1, 0, 0, {{1, {1, 1}}, {0, {}}}, -1},
      {"file with its children", {{0, {0, 0}}}, 0, 1, 0, -1, {{1, {1, 1}}}, 1},
      {"childless file with children -1 keeps its value", {{0, {}}}, 0, 1, 0, -1, {{0, {}}}, 0},
      {"leaf file", {{0, {}}, {0, {}}}, 0, 1, 1, Opt{}, {{0, {}}, {1, {}}}, -1},
      // Indices that address nothing change nothing, not even the category.
      {"file out of range", {{0, {}}}, 1, 0, 1, Opt{}, {{0, {}}}, 1},
      {"negative file index", {{0, {}}}, 1, 0, -2, Opt{}, {{0, {}}}, 1},
      {"child out of range", {{0, {0, 0}}}, 1, 1, 0, 2, {{0, {0, 0}}}, 1},
      {"negative child index", {{0, {0, 0}}}, 1, 1, 0, -3, {{0, {0, 0}}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install(c.before, c.stateBefore);
    AppModuleService::updateState(c.state, kModule, 0, c.fileIndex, c.childrenIndex);
    const Category& after = (*AppModuleService::appModules()[kModule].categories)[0];
    EXPECT_EQ(describe(after.files), c.after);
    EXPECT_EQ(after.state, c.stateAfter);
    for (const auto& f : after.files)
      for (const auto& child : f->children) EXPECT_EQ(child->children[0]->checked, 0);
  }
}

TEST_F(SelectionTest, UnknownModuleOrCategoryChangesNothing) {
  install({{0, {0}}}, 0);
  AppModuleService::updateState(1, kModule, 1, -1, -1);
  AppModuleService::updateState(1, 12, 0, -1, -1);
  AppModuleService::updateState(1, -1, 0, -1, -1);
  AppModuleService::updateState(1, 5, 0, -1, -1);  // no category list
  const Category& c = (*AppModuleService::appModules()[kModule].categories)[0];
  EXPECT_EQ(describe(c.files), (std::vector<FileShape>{{0, {0}}}));
  EXPECT_EQ(c.state, 0);
  EXPECT_FALSE(AppModuleService::appModules()[5].categories);
}

// The bounds-checked reads and writes every engine goes through.
TEST_F(SelectionTest, CategoriesAndPublishAddressOnlyModulesThatExist) {
  install({{1, {}}}, 1);
  std::vector<Category>* list = AppModuleService::categories(kModule);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, &*AppModuleService::appModules()[kModule].categories);  // in place, not a copy
  for (int64_t index : {int64_t{-1}, int64_t{12}, int64_t{5}}) EXPECT_EQ(AppModuleService::categories(index), nullptr);

  Category fresh;
  fresh.title = "fresh";
  EXPECT_TRUE(AppModuleService::publish(5, std::vector<Category>{fresh}));
  ASSERT_NE(AppModuleService::categories(5), nullptr);
  EXPECT_EQ(AppModuleService::categories(5)->front().title, "fresh");
  EXPECT_TRUE(AppModuleService::publish(5, std::nullopt));
  EXPECT_FALSE(AppModuleService::appModules()[5].categories);

  EXPECT_FALSE(AppModuleService::publish(-1, std::vector<Category>{fresh}));
  EXPECT_FALSE(AppModuleService::publish(12, std::vector<Category>{fresh}));
  EXPECT_EQ(AppModuleService::appModules().size(), 12u);
  EXPECT_EQ(AppModuleService::categories(kModule)->front().title, "c");
}

TEST_F(SelectionTest, SelectedTotals) {
  auto& cats = *AppModuleService::appModules()[kModule].categories;
  Category skipped;  // state 0: its checked nodes do not count
  skipped.files = {node(1, 1000)};
  Category whole;
  whole.state = 1;
  whole.files = {node(1, 100, {node(1, 30), node(1, 70)}), node(0, 5)};  // a checked folder counts once
  Category partly;
  partly.state = -1;
  partly.files = {node(-1, 21, {node(1, 5), node(0, 7), node(1, 9)})};  // its checked children count
  cats = {skipped, whole, partly};

  EXPECT_EQ(Services::calculateModuleSizeAndNumber(kModule), (SizeAndNumber{100 + 5 + 9, 3}));
  cats[1].state = 0;
  cats[2].state = 0;
  EXPECT_EQ(Services::calculateModuleSizeAndNumber(kModule), (SizeAndNumber{0, 0}));
  EXPECT_EQ(Services::calculateModuleSizeAndNumber(5), (SizeAndNumber{0, 0}));
  EXPECT_EQ(Services::calculateModuleSizeAndNumber(40), (SizeAndNumber{0, 0}));
}

// A file listed in a size and an age category is one file: the found total
// and the checked total count its URL once, whichever records are checked.
TEST_F(SelectionTest, DistinctTotalsCountAUrlOnce) {
  auto& cats = *AppModuleService::appModules()[kModule].categories;
  auto file = [](const char* path, int64_t checked, int64_t size) {
    auto n = node(checked, size);
    n->url = platform::Url::fileURLWithPath(path);
    return n;
  };
  Category big;
  big.state = 1;
  big.size = 300;
  big.files = {file("/h/big", 1, 200), file("/h/other", 0, 100)};
  Category old;
  old.state = -1;
  old.size = 250;
  old.files = {file("/h/big", 1, 200), file("/h/old", 1, 50)};
  cats = {big, old};

  EXPECT_EQ(distinctModuleSize(kModule), 350);
  EXPECT_EQ(distinctCheckedSizeAndNumber(kModule), (SizeAndNumber{250, 2}));
  EXPECT_EQ(Services::calculateModuleSizeAndNumber(kModule), (SizeAndNumber{450, 3}));  // per record

  cats[0].files[0]->checked = 0;  // only the age record stays checked: still one file
  EXPECT_EQ(distinctCheckedSizeAndNumber(kModule), (SizeAndNumber{250, 2}));
  cats[1].state = 0;
  EXPECT_EQ(distinctCheckedSizeAndNumber(kModule), (SizeAndNumber{0, 0}));
  EXPECT_EQ(distinctModuleSize(40), 0);
  EXPECT_EQ(distinctCheckedSizeAndNumber(-1), (SizeAndNumber{0, 0}));
}

// Records without a URL (Privacy's kinds: one per browser and kind) stand for
// traces, not for files: each counts by its size however many there are,
// while records with a URL still count once per URL.
struct DistinctCase {
  const char* what;
  // Per category: each record as (path, "" for an empty URL or "-" for the
  // placeholder; size; checked).
  std::vector<std::vector<std::tuple<const char*, int64_t, int64_t>>> categories;
  int64_t found;
  SizeAndNumber checked;
};

TEST_F(SelectionTest, DistinctTotalsCountRecordsWithoutAUrlBySize) {
  const DistinctCase cases[] = {
      {"two browsers' kinds", {{{"", 2048, 1}, {"", 4096, 1}}, {{"", 1024, 1}, {"", 6144, 0}}}, 13312, {7168, 3}},
      {"kinds of one size", {{{"", 100, 1}, {"", 100, 1}, {"", 100, 1}}}, 300, {300, 3}},
      {"URLs repeat, kinds do not",
       {{{"/h/big", 200, 1}, {"", 10, 1}}, {{"/h/big", 200, 1}, {"", 10, 1}, {"/h/old", 50, 0}}},
       270,
       {220, 3}},
      {"a kind of no size", {{{"", 0, 1}}, {{"", 0, 0}}}, 0, {0, 1}},
      {"placeholders", {{{"-", 30, 1}, {"-", 40, 0}}, {{"-", 50, 1}, {"/h/a", 5, 1}}}, 125, {85, 3}},
  };
  auto& cats = *AppModuleService::appModules()[kModule].categories;
  for (const DistinctCase& c : cases) {
    SCOPED_TRACE(c.what);
    cats.clear();
    for (const auto& records : c.categories) {
      Category category;
      category.state = -1;
      for (const auto& [url, size, checked] : records) {
        auto record = node(checked, size);
        if (*url == '/') record->url = platform::Url::fileURLWithPath(url);
        if (*url == '\0') record->url = platform::Url();  // "-": the placeholder a new node has
        category.size += size;
        category.files.push_back(record);
      }
      cats.push_back(category);
    }
    EXPECT_EQ(distinctModuleSize(kModule), c.found);
    EXPECT_EQ(distinctCheckedSizeAndNumber(kModule), c.checked);
  }
}

}  // namespace
