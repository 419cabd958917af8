// The walk harness on a real X server: the fixture home, the real window,
// sidebar clicks, a real alert answered, and screenshots that show something.
#include <cstdlib>
#include <filesystem>

#include <QImage>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "pages/framework/dialogs.h"
#include "pages/framework/workspace.h"
#include "pages_support/xvfb_walk.h"
#include "platform/fs/system_path.h"
#include "shell/left_table_view_controller.h"

namespace {

TEST(HarnessWalk, OpensTheRealWindowInAPrivateHomeAndKeepsPictures) {
  pagetest::XvfbWalk walk(SWEEPORA_WALK_ARTIFACT_DIR);
  const auto cached = walk.writeFile(".cache/app/data.bin", "1234");
  EXPECT_EQ(std::getenv("HOME"), walk.home().string());
  EXPECT_EQ(platform::homeDirectory(), walk.home().string());
  EXPECT_TRUE(std::filesystem::exists(cached));

  walk.launch();
  ASSERT_NE(walk.window(), nullptr);
  EXPECT_EQ(walk.shownPages(), (std::vector<std::string>{"System Status Overview", "System Status Overview"}));
  walk.clickSidebarRow(2);
  EXPECT_EQ(walk.shownPages(), (std::vector<std::string>{"Junk File Overview", "Junk File Overview"}));
  EXPECT_EQ(walk.sidebar()->currentRow(), 2);
  const auto picture = walk.shot("harness_junk_file");
  EXPECT_EQ(QImage(QString::fromStdString(picture.string())).size(),
            walk.window()->size() * walk.window()->devicePixelRatio());

  // A real alert, answered with its second button, pictured on the way.
  walk.answerNextAlert(1, "harness_alert");
  EXPECT_EQ(pages::Dialogs::current().runModal(walk.window(), {"Confirmation", "Are you sure to delete selected files?",
                                                               {"Confirm", "Cancel"}, "AppIcon"}),
            1);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(SWEEPORA_WALK_ARTIFACT_DIR) / "harness_alert.png"));

  // Nothing real is revealed.
  EXPECT_TRUE(pages::Workspace::current().revealFile(cached.string()));
  EXPECT_EQ(walk.workspace().revealed, std::vector<std::string>{cached.string()});
}

}  // namespace
