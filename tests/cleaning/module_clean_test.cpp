#include "cleaning/module_clean_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>

#include "cleaning/install_error.h"
#include "cleaning/xpc_util.h"
#include "cleaning_support.h"
#include "model/app_module_service.h"
#include "model/module_index.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace dispatch = platform::dispatch;
using testsupport::ActAsNobody;
using cleaningtest::RecordingPage;
using testsupport::ScriptedRelay;
using model::Category;
using model::FolderInfo;
using model::FolderInfoPtr;

constexpr int64_t kModule = 2;

class ModuleClean : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatch::drainMain();  // this thread is the main queue's
    fs::permissions(tmp_.path(), fs::perms(0755));
    open_ = tmp_.makeDir("open");
    fs::permissions(open_, fs::perms(0777));
    locked_ = tmp_.makeDir("locked");
  }

  void TearDown() override {
    cleaning::XPCUtil::main().setConnectorForTesting({});
    model::AppModuleService::resetForTesting();
  }

  // A file of `size` bytes in `dir` ("open" or "locked") and its node.
  FolderInfoPtr file(const fs::path& dir, const std::string& name, int64_t size, int64_t checked = 1) {
    fs::path path = dir / name;
    tmp_.writeFile(fs::relative(path, tmp_.path()).string(), std::string(static_cast<size_t>(size), 'x'));
    return node(path, size, checked);
  }

  static FolderInfoPtr node(const fs::path& path, int64_t size, int64_t checked) {
    return FolderInfo::make({.name = path.filename().string(), .size = size,
                             .url = platform::Url::fileURLWithPath(path.string()), .checked = checked});
  }

  static Category category(std::vector<FolderInfoPtr> files, int64_t state = 1, std::string type = "Folder") {
    Category c;
    c.type = std::move(type);
    c.state = state;
    for (size_t i = 0; i < files.size(); ++i) {
      files[i]->findex = static_cast<int64_t>(i);
      c.size += files[i]->size;
    }
    c.files = std::move(files);
    return c;
  }

  static void install(std::vector<Category> categories, int64_t module = kModule) {
    std::vector<model::Module> modules(static_cast<size_t>(model::module_index::kCount));
    modules[static_cast<size_t>(module)].categories = std::move(categories);
    model::AppModuleService::setAppModulesForTesting(std::move(modules));
  }

  static std::vector<Category>& categories(int64_t module = kModule) {
    return *model::AppModuleService::appModules()[static_cast<size_t>(module)].categories;
  }

  // Cleans as a user who may not touch the locked folder.
  std::shared_ptr<RecordingPage> clean(ScriptedRelay& relay, int64_t module = kModule) {
    fs::permissions(locked_, fs::perms(0555));
    cleaning::XPCUtil::main().setConnectorForTesting(relay.connector());
    auto page = std::make_shared<RecordingPage>();
    {
      ActAsNobody nobody;
      cleaning::ModuleCleanService::cleanModule(module, page);
      EXPECT_TRUE(page->waitForEnd());
    }
    EXPECT_EQ(page->endings(), 1);
    EXPECT_FALSE(page->offMainCall);
    return page;
  }

  static std::vector<std::string> names(const std::vector<FolderInfoPtr>& nodes) {
    std::vector<std::string> out;
    for (size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_EQ(nodes[i]->findex, static_cast<int64_t>(i)) << nodes[i]->name;
      out.push_back(nodes[i]->name);
    }
    return out;
  }

  testsupport::TempDir tmp_;
  fs::path open_;
  fs::path locked_;
};

TEST_F(ModuleClean, RemovesWhatItMayInProcessWithoutTheHelper) {
  auto f1 = file(open_, "f1", 10);
  auto f2 = file(open_, "f2", 20, 0);
  auto d = file(open_, "d", 0, -1);
  fs::remove(open_ / "d");
  tmp_.makeDir("open/d");
  fs::permissions(open_ / "d", fs::perms(0777));
  auto c1 = file(open_ / "d", "c1", 3);
  auto c2 = file(open_ / "d", "c2", 4, 0);
  d->children = {c1, c2};
  d->size = 7;
  auto placeholder = FolderInfo::make({.checked = 1});
  auto gone = node(open_ / "never-there", 50, 1);
  auto untouched = file(open_, "f3", 5);
  install({category({f1, f2, d, placeholder, gone}), category({untouched}, 0), category({})});

  ScriptedRelay relay(testsupport::helperRemovesAll());
  auto page = clean(relay);

  EXPECT_TRUE(relay.requests().empty());
  ASSERT_EQ(page->dones.size(), 1u);
  EXPECT_TRUE(page->dones[0].result);
  EXPECT_TRUE(page->dones[0].errorFiles.empty());
  EXPECT_EQ(page->dones[0].number, 2);  // f1 and c1; what was already gone adds nothing
  EXPECT_EQ(page->dones[0].size, 13);

  EXPECT_FALSE(fs::exists(open_ / "f1"));
  EXPECT_FALSE(fs::exists(open_ / "d" / "c1"));
  EXPECT_TRUE(fs::exists(open_ / "f2"));
  EXPECT_TRUE(fs::exists(open_ / "d" / "c2"));
  EXPECT_TRUE(fs::exists(open_ / "f3"));  // its category was not checked

  auto& cats = categories();
  EXPECT_EQ(names(cats[0].files), (std::vector<std::string>{"f2", "d", "None"}));
  EXPECT_EQ(names(d->children), std::vector<std::string>{"c2"});
  EXPECT_EQ(d->size, 4);
  EXPECT_EQ(d->checked, -1);
  EXPECT_EQ(cats[0].size, 24);
  EXPECT_EQ(names(cats[1].files), std::vector<std::string>{"f3"});

  std::map<std::string, int64_t> progress(page->progressCalls.begin(), page->progressCalls.end());
  EXPECT_EQ(progress[(open_ / "f1").string()], 10);
  EXPECT_EQ(progress[(open_ / "d" / "c1").string()], 3);
  EXPECT_EQ(progress.count((open_ / "never-there").string()), 1u);
  // One per entry of the checked category, then the other two categories' shares.
  ASSERT_EQ(page->percents.size(), 7u);
  for (size_t i = 1; i < page->percents.size(); ++i) EXPECT_GT(page->percents[i], page->percents[i - 1]);
  EXPECT_EQ(page->percents.back(), 1.0f);
}

// A clean sizes again only the categories it changed, each by the rule its
// module's scan sized it with; a category it left alone keeps the figure its
// scan gave, whatever its entries add up to.
TEST_F(ModuleClean, OnlyTheCategoriesACleanChangedAreSizedAgainByTheirScansRule) {
  namespace mi = model::module_index;
  struct Case {
    const char* name;
    int64_t module;
    std::vector<int64_t> sizes;  // the cleaned category's entries
    std::set<size_t> removed;    // which of them are checked
    int64_t after;               // its size after the clean
    int64_t untouched;           // the scan's figure for a category of a 30 and a 20 entry
    bool inOneFolder = false;    // the entries are the children of the category's one folder
  };
  const Case cases[] = {
      {"Duplicate: one of three copies goes", mi::kDuplicate, {100, 100, 100}, {1}, 100, 30},
      {"Duplicate: every copy goes", mi::kDuplicate, {100, 100}, {0, 1}, 0, 30},
      {"Similar: a member goes", mi::kSimilar, {100, 40, 60}, {1}, 60, 20},
      {"Similar: the picture kept goes", mi::kSimilar, {100, 40, 60}, {0}, 60, 20},
      // A location that is a plain file adds its own size and no entry.
      {"Junk File: the sum of what is left", mi::kJunkFile, {100, 40, 60}, {1}, 160, 150},
      {"Junk File: a folder that lost a child", mi::kJunkFile, {100, 40, 60}, {1}, 160, 150, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& entry : fs::directory_iterator(open_)) fs::remove_all(entry.path());
    const fs::path dir = c.inOneFolder ? open_ / "d" : open_;
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms(0777));
    std::vector<FolderInfoPtr> cleaned;
    std::vector<std::string> left;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      const std::string name = "f" + std::to_string(i);
      cleaned.push_back(file(dir, name, c.sizes[i], c.removed.count(i) ? 1 : 0));
      cleaned.back()->findex = static_cast<int64_t>(i);
      if (!c.removed.count(i)) left.push_back(name);
    }
    const int64_t state = c.removed.size() == c.sizes.size() ? 1 : -1;
    FolderInfoPtr folder = node(dir, 0, state);
    if (c.inOneFolder) {
      folder->children = cleaned;
      cleaned = {folder};
    }
    Category before = category(cleaned, state);
    Category other = category({file(open_, "u0", 30, 0), file(open_, "u1", 20, 0)}, 0);
    other.size = c.untouched;
    install({other, before, other}, c.module);

    ScriptedRelay relay(testsupport::helperRemovesAll());
    auto page = clean(relay, c.module);

    ASSERT_EQ(page->dones.size(), 1u);
    auto& cats = categories(c.module);
    EXPECT_EQ(names(c.inOneFolder ? folder->children : cats[1].files), left);
    if (c.inOneFolder) {
      EXPECT_EQ(folder->size, c.after);
    }
    EXPECT_EQ(cats[1].size, c.after);
    EXPECT_EQ(cats[0].size, c.untouched);
    EXPECT_EQ(cats[2].size, c.untouched);
  }
}

// Progress is the fraction of the whole clean done so far; every category
// owns its share whether it is checked or not.
TEST_F(ModuleClean, ProgressEndsAtOneWithOneOfThreeCategoriesChecked) {
  auto skipped1 = file(open_, "s1", 1, 0);
  auto a = file(open_, "a", 1);
  auto b = file(open_, "b", 1);
  auto skipped2 = file(open_, "s2", 1, 0);
  install({category({skipped1}, 0), category({a, b}), category({skipped2}, 0)});

  ScriptedRelay relay(testsupport::helperRemovesAll());
  auto page = clean(relay);

  ASSERT_EQ(page->percents.size(), 4u);
  EXPECT_FLOAT_EQ(page->percents[0], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(page->percents[1], 0.5f);
  EXPECT_FLOAT_EQ(page->percents[2], 2.0f / 3.0f);
  EXPECT_EQ(page->percents[3], 1.0f);
  EXPECT_TRUE(fs::exists(open_ / "s1"));
  EXPECT_TRUE(fs::exists(open_ / "s2"));

  install({});
  page = clean(relay);
  EXPECT_EQ(page->percents, std::vector<float>{1.0f});
}

// A helper that removes what it is sent, as the real one does: a file it
// removed before is gone, so a second request for it fails.
ScriptedRelay::Script helperRemovesOnce() {
  auto removed = std::make_shared<std::set<std::string>>();
  return [removed](const ScriptedRelay::Request& request, ScriptedRelay& relay) {
    std::vector<std::string> errors;
    for (const auto& url : request.urls) {
      if (removed->insert(url).second)
        relay.processed(request.id, url, 1);
      else
        errors.push_back(url);
    }
    relay.finished(request.id, errors.empty(), errors);
  };
}

// LargeAndOld File lists one file in a size category and an age category.
TEST_F(ModuleClean, AFileListedInTwoCategoriesIsSentAndCountedOnce) {
  for (bool helperRefuses : {false, true}) {
    SCOPED_TRACE(helperRefuses ? "helper refuses" : "helper removes");
    fs::permissions(locked_, fs::perms(0777));
    for (auto& entry : fs::directory_iterator(locked_)) fs::remove_all(entry.path());
    auto bySize = file(locked_, "big.iso", 300);
    auto byAge = node(locked_ / "big.iso", 300, 1);
    auto other = file(locked_, "other", 5);
    install({category({bySize}, 1, "Large_File"), category({other, byAge}, 1, "Old_File")});

    ScriptedRelay relay(helperRefuses ? testsupport::helperFails({"big.iso"}) : helperRemovesOnce());
    auto page = clean(relay);

    std::vector<std::string> sent;
    for (const auto& request : relay.requests()) sent.insert(sent.end(), request.urls.begin(), request.urls.end());
    EXPECT_EQ(sent, (std::vector<std::string>{bySize->url.absoluteString(), other->url.absoluteString()}));
    ASSERT_EQ(page->dones.size(), 1u);
    auto& cats = categories();
    if (!helperRefuses) {
      EXPECT_TRUE(page->dones[0].result);
      EXPECT_TRUE(page->dones[0].errorFiles.empty());
      EXPECT_EQ(page->dones[0].number, 2);
      EXPECT_EQ(page->dones[0].size, 305);
      EXPECT_TRUE(cats[0].files.empty());
      EXPECT_TRUE(cats[1].files.empty());
    } else {
      EXPECT_FALSE(page->dones[0].result);
      EXPECT_EQ(page->dones[0].errorFiles, std::vector<std::string>{bySize->url.absoluteString()});
      EXPECT_EQ(page->dones[0].number, 1);
      EXPECT_EQ(names(cats[0].files), std::vector<std::string>{"big.iso"});
      EXPECT_EQ(names(cats[1].files), std::vector<std::string>{"big.iso"});
      EXPECT_EQ(cats[1].size, 300);
    }
  }
}

TEST_F(ModuleClean, NoCategoriesCompletesAtOnce) {
  install({});
  ScriptedRelay relay(testsupport::helperRemovesAll());
  auto page = clean(relay);
  ASSERT_EQ(page->dones.size(), 1u);
  EXPECT_TRUE(page->dones[0].result);
  EXPECT_EQ(page->dones[0].number, 0);
  EXPECT_EQ(page->dones[0].size, 0);
}

// Category 0 is removed in-process; 1 and 2 need the helper, one request each.
TEST_F(ModuleClean, HelperOutcomes) {
  struct Case {
    const char* name;
    ScriptedRelay::Script script;
    bool installFails;
    bool result;
    std::vector<std::string> failed;  // names
    int64_t number, size;
    std::vector<std::string> left1, left2;
  };
  ScriptedRelay::Script dropMidway = [](const ScriptedRelay::Request& request, ScriptedRelay& relay) {
    if (request.urls[0].find("/locked/c") == std::string::npos) return testsupport::helperRemovesAll()(request, relay);
    relay.processed(request.id, request.urls[0]);
    relay.close();
  };
  ScriptedRelay::Script installFails = [](const ScriptedRelay::Request& request, ScriptedRelay& relay) {
    relay.installFail(request.id, "1021");
  };
  const Case cases[] = {
      {"helper removes all", testsupport::helperRemovesAll(), false, true, {}, 6, 4311, {}, {}},
      {"helper refuses one", testsupport::helperFails({"b2"}), false, false, {"b2"}, 5, 4111, {"b2"}, {}},
      // c1 and c3 go in one request; which of them is reported first is the
      // request's own order, so only the count is fixed.
      {"connection drops midway", dropMidway, false, false, {"?"}, 5, 0, {}, {"?"}},
      {"install fails", installFails, true, false, {}, 2, 11, {"b1", "b2"}, {"c1", "c3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& dir : {open_, locked_}) {
      fs::permissions(dir, fs::perms(0777));
      for (auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    }
    auto a1 = file(open_, "a1", 10);
    auto b1 = file(locked_, "b1", 100);
    auto b2 = file(locked_, "b2", 200);
    auto c1 = file(locked_, "c1", 1000);
    auto c2 = file(open_, "c2", 1);
    auto c3 = file(locked_, "c3", 3000);
    install({category({a1}), category({b1, b2}), category({c1, c2, c3})});

    ScriptedRelay relay(c.script);
    auto page = clean(relay);

    auto requests = relay.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, 1);
    EXPECT_EQ(requests[0].urls, (std::vector<std::string>{b1->url.absoluteString(), b2->url.absoluteString()}));
    EXPECT_EQ(requests[1].urls, (std::vector<std::string>{c1->url.absoluteString(), c3->url.absoluteString()}));

    auto& cats = categories();
    EXPECT_TRUE(cats[0].files.empty());
    if (c.installFails) {
      ASSERT_EQ(page->installErrors.size(), 1u);
      EXPECT_EQ(page->installErrors[0].message, cleaning::helperFailureText(cleaning::HelperFailure::cancelled));
      EXPECT_EQ(page->installErrors[0].number, c.number);
      EXPECT_EQ(page->installErrors[0].size, c.size);
    } else {
      ASSERT_EQ(page->dones.size(), 1u);
      EXPECT_EQ(page->dones[0].result, c.result);
      EXPECT_EQ(page->dones[0].number, c.number);
      EXPECT_EQ(page->dones[0].errorFiles.size(), c.failed.size());
      if (c.size) {
        EXPECT_EQ(page->dones[0].size, c.size);
      }
      if (c.failed.size() == 1 && c.failed[0] != "?") {
        EXPECT_EQ(page->dones[0].errorFiles[0], (locked_ / c.failed[0]).string().insert(0, "file://"));
      }
    }
    EXPECT_EQ(names(cats[1].files), c.left1);
    if (c.left2.empty() || c.left2[0] != "?") {
      EXPECT_EQ(names(cats[2].files), c.left2);
    } else {
      // Whichever of c1 and c3 was not reported stays, still checked, and
      // the totals count only what went.
      ASSERT_EQ(cats[2].files.size(), 1u);
      const auto& kept = cats[2].files[0];
      EXPECT_EQ(kept->checked, 1);
      EXPECT_EQ(cats[2].size, kept->size);
      EXPECT_EQ(page->dones[0].size, 10 + 300 + 1 + (4000 - kept->size));
      EXPECT_EQ(page->dones[0].errorFiles[0], kept->url.absoluteString());
    }
    for (const auto& cat : cats)
      for (const auto& f : cat.files) EXPECT_EQ(f->checked, 1) << f->name;
  }
}

TEST_F(ModuleClean, LocalizationEntryLeavesOnlyWhenItsChildrenHaveGone) {
  for (bool helperRefuses : {false, true}) {
    SCOPED_TRACE(helperRefuses ? "helper refuses" : "helper removes");
    fs::permissions(locked_, fs::perms(0777));
    for (auto& dir : {open_, locked_})
      for (auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    // The application itself is not a file we remove; its languages are.
    auto app = node(locked_, 0, 1);
    auto l1 = file(open_, "l1.lproj", 5);
    auto l2 = file(locked_, "l2.lproj", 7);
    app->children = {l1, l2};
    app->size = 12;
    install({category({app}, 1, "Localization")});

    ScriptedRelay relay(helperRefuses ? testsupport::helperFails({"l2.lproj"}) : testsupport::helperRemovesAll());
    auto page = clean(relay);

    EXPECT_TRUE(fs::exists(locked_));
    ASSERT_EQ(page->dones.size(), 1u);
    auto& files = categories()[0].files;
    if (!helperRefuses) {
      EXPECT_TRUE(files.empty());
      EXPECT_EQ(page->dones[0].number, 2);
      EXPECT_EQ(page->dones[0].size, 12);
    } else {
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(names(app->children), std::vector<std::string>{"l2.lproj"});
      EXPECT_EQ(app->size, 7);
      EXPECT_EQ(page->dones[0].number, 1);
    }
  }
}

}  // namespace
