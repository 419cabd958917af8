// The application end to end, on a real X server (Xvfb): the real window
// from the laid-out bundle, with a private home and XDG folders and a fake
// workspace. It clicks two sidebar rows, reads the pages both halves show
// once their slides have ended, and keeps a picture of the window in
// tests/artifacts/shell.
#include <filesystem>

#include <QImage>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "pages_support/xvfb_walk.h"
#include "platform/resources/bundle.h"
#include "settings/setting_info.h"
#include "shell/left_table_view_controller.h"

namespace {

TEST(ShellEndToEnd, ClicksTwoModulesAndKeepsAPictureOfTheWindow) {
  pagetest::XvfbWalk walk(SWEEPORA_WALK_ARTIFACT_DIR);

  // The bundle is found the way the program finds it: beside the binary.
  ASSERT_EQ(std::filesystem::canonical(platform::Bundle::main().resourcePath()),
            std::filesystem::canonical(SWEEPORA_BUNDLE_DIR));
  walk.launch();
  ASSERT_NE(walk.window(), nullptr);
  ASSERT_EQ(walk.workspace().opened.size(), 1u);
  EXPECT_EQ(walk.workspace().opened[0].toString().toStdString(), settings::SettingInfo::valueOf("install_link"));

  EXPECT_EQ(walk.shownPages(), (std::vector<std::string>{"System Status Overview", "System Status Overview"}));
  walk.clickSidebarRow(2);
  EXPECT_EQ(walk.shownPages(), (std::vector<std::string>{"Junk File Overview", "Junk File Overview"}));
  walk.clickSidebarRow(9);
  EXPECT_EQ(walk.shownPages(), (std::vector<std::string>{"Shredder Overview", "Shredder Overview"}));
  EXPECT_EQ(walk.sidebar()->currentRow(), 9);

  const auto picture = walk.shot("shell_end_to_end");
  EXPECT_EQ(QImage(QString::fromStdString(picture.string())).size(),
            walk.window()->size() * walk.window()->devicePixelRatio());
}

}  // namespace
