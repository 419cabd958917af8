// Revealing a file: the product workspace's bus call and program start are
// replaced by recorders, so the tests see what would leave the process.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "pages/framework/desktop_workspace.h"
#include "pages_support/page_fixture.h"
#include "platform/fs/url.h"

namespace {

class RevealTest : public pagetest::PageFixture {
 protected:
  pages::DesktopWorkspace workspace{
      [this](const QString& url, std::function<void()> failed) {
        shown.push_back(url);
        failLater = std::move(failed);
        return busAnswers;
      },
      [this](const QString& program, const QStringList& arguments) {
        started.push_back(QStringList{program} + arguments);
        return startWorks;
      }};
  std::vector<QString> shown;
  std::vector<QStringList> started;
  std::function<void()> failLater;
  bool busAnswers = true;
  bool startWorks = true;
};

std::string decoded(const QString& url) {
  EXPECT_TRUE(url.startsWith("file:///")) << url.toStdString();
  return platform::Url(url.toStdString()).path();
}

TEST_F(RevealTest, NothingStartsForAPathThatIsNotThere) {
  const auto gone = dir().path() / "gone.txt";
  EXPECT_FALSE(workspace.revealFile(gone.string()));
  EXPECT_FALSE(workspace.revealFile("relative/name"));
  EXPECT_FALSE(workspace.revealFile(""));
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(started.empty());

  // A link is there even when what it points at is not; it is not followed.
  const auto link = dir().path() / "link";
  std::filesystem::create_symlink(gone, link);
  EXPECT_TRUE(workspace.revealFile(link.string()));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(decoded(shown[0]), link.string());
}

TEST_F(RevealTest, AnyNameTravelsAsOneIntactUrl) {
  for (const char* name : {"it's \"quoted\".txt", "a;rm -rf ~;b", "-rf", "--help", "100% $(x) `y` \\z", "new\nline",
                           "caf\xc3\xa9", "bad\xff"}) {
    SCOPED_TRACE(name);
    const auto folder = dir().path() / (std::string("-") + name + ".d");
    std::filesystem::create_directories(folder);
    const std::string file = (folder / name).string();
    std::ofstream(file) << "x";
    shown.clear(), started.clear();
    busAnswers = false;  // straight to the folder, to see the argument list too

    EXPECT_TRUE(workspace.revealFile(file));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(decoded(shown[0]), file);
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(started[0].size(), 2);
    EXPECT_EQ(started[0][0], "xdg-open");
    EXPECT_EQ(decoded(started[0][1]), folder.string());
  }
}

TEST_F(RevealTest, TheFolderOpensWhenNoFileManagerAnswers) {
  const std::string file = dir().writeFile("sub/report.txt").string();
  const QString folderUrl = QString::fromStdString(platform::Url::fileURLWithPath(dir().str() + "/sub", true).absoluteString());

  // The bus call went out: nothing else starts unless it fails later.
  EXPECT_TRUE(workspace.revealFile(file));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(started.empty());
  failLater();
  EXPECT_EQ(started, (std::vector<QStringList>{{"xdg-open", folderUrl}}));

  // No session bus: the folder opens at once, and its start decides.
  started.clear();
  busAnswers = false;
  EXPECT_TRUE(workspace.revealFile(file));
  EXPECT_EQ(started, (std::vector<QStringList>{{"xdg-open", folderUrl}}));
  startWorks = false;
  EXPECT_FALSE(workspace.revealFile(file));
}

}  // namespace
