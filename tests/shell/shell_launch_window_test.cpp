// The edition's launch window: the address check, the subscription from the
// Subscribe button to the reply's alert, and Launch.
#include <filesystem>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSslConfiguration>
#include <QTest>

#include "local_http_server.h"
#include "platform/resources/plist.h"
#include "settings/setting_info.h"
#include "shell/launch_window.h"
#include "shell_fixture.h"

namespace {

using shell::LaunchController;

TEST(LaunchAddressCheck, AcceptsOnlyTheWholeStringInThePatternsAlphabet) {
  settingstest::ensureQtApp();
  const struct {
    const char* address;
    bool accepted;
  } kCases[] = {
      {"a@b.cd", true},
      {"john.doe_1-x@mail-server.example.com", true},
      {"x@mail.c.d", true},   // the last part may hold dots
      {"x@mail.cd.", true},
      {"x@b.abcdef", true},
      {"a@b\xd9\xa3.cd", true},  // any decimal digit, as the platform's \d
      {"", false},
      {"a@b.c", false},        // one letter
      {"a@b.abcdefg", false},  // seven letters
      {"a@b.c1", false},
      {"A@b.cd", false},
      {"a@B.cd", false},
      {"a+b@c.de", false},
      {" a@b.cd", false},
      {"a@b.cd ", false},
      {"a@b.cd\n", false},
      {"@b.cd", false},
      {"a@.cd", false},
      {"ab.cd", false},
      {"a@b@c.de", false},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(LaunchController::validateText(QString::fromUtf8(c.address)), c.accepted) << '"' << c.address << '"';
}

class LaunchWindowTest : public shelltest::ShellTest {
 protected:
  LaunchWindowTest()
      : certificate_(shelltest::makeTestCertificate("IP:127.0.0.1")),
        server_(certificate_, [this](const auto&) { return shelltest::httpResponse(200, reply_); }) {
    original_ = QSslConfiguration::defaultConfiguration();
    QSslConfiguration config = original_;
    config.addCaCertificate(certificate_.certificate);
    QSslConfiguration::setDefaultConfiguration(config);
    // The shipped bundle, its newsletter endpoint on loopback.
    std::filesystem::copy(std::string(SWEEPORA_SOURCE_DIR) + "/resources", bundle_.path(),
                          std::filesystem::copy_options::recursive);
    const std::string table = (bundle_.path() / "SweeporaSetting.plist").string();
    auto settings = platform::plist::readFile(table);
    settings->dictionary()->set("sendEmail_link",
                                "https://127.0.0.1:" + std::to_string(server_.port()) + "/subscribe");
    platform::plist::writeFile(table, *settings, platform::plist::Format::Xml);
    platform::Bundle::setMainResourcePathForTesting(bundle_.str());

    window_ = shell::instantiateLaunchWindow();
    window_->show();
    controller_ = window_->findChild<LaunchController*>();
  }
  ~LaunchWindowTest() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(w)) delete w;
    QSslConfiguration::setDefaultConfiguration(original_);
  }

  // The alert on screen, once there is one.
  QMessageBox* alert() {
    QMessageBox* found = nullptr;
    waitFor([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) found = box;
      return found != nullptr;
    });
    return found;
  }
  void dismiss(QMessageBox* box) {
    box->close();
    waitFor([&] { return !box->isVisible(); });
  }

  shelltest::TestCertificate certificate_;
  QByteArray reply_ = R"({"success":1})";
  shelltest::LocalHttpServer server_;
  QSslConfiguration original_;
  testsupport::TempDir bundle_;
  std::unique_ptr<QDialog> window_;
  LaunchController* controller_ = nullptr;
};

TEST_F(LaunchWindowTest, ShowsTheEditionsTexts) {
  ASSERT_NE(controller_, nullptr);
  EXPECT_EQ(window_->objectName(), "SweeporaLaunchWindow");
  EXPECT_EQ(controller_->launchTitle()->text().toStdString(), settings::SettingInfo::valueOf("first-launch-title-text"));
  EXPECT_EQ(controller_->launchBtn()->text(), "Launch Sweepora");
  EXPECT_EQ(controller_->subscribeBtn()->text(), "Subscribe");
  EXPECT_EQ(controller_->emailTextField()->placeholderText().toStdString(),
            settings::SettingInfo::valueOf("firstLogin_emailText_placeholderString_title"));
}

TEST_F(LaunchWindowTest, SubscribingPostsTheAddressAndThanksOnSuccess) {
  QTest::keyClicks(controller_->emailTextField(), "reader@mail.example.org");
  QTest::mouseClick(controller_->subscribeBtn(), Qt::LeftButton);

  QMessageBox* box = alert();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "Success");
  EXPECT_EQ(box->informativeText(), "Thanks for Subscribing!");
  EXPECT_FALSE(controller_->subscribeBtn()->isEnabled());
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].body, R"({"email":"reader@mail.example.org"})");
}

TEST_F(LaunchWindowTest, AFailedSubscriptionIsShownAndCanBeTriedAgain) {
  reply_ = R"({"success":0})";
  QTest::keyClicks(controller_->emailTextField(), "reader@mail.example.org");
  QTest::mouseClick(controller_->subscribeBtn(), Qt::LeftButton);
  QMessageBox* box = alert();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "Error");
  EXPECT_EQ(box->informativeText(), "Subscription failed. Please try again later.");
  EXPECT_TRUE(controller_->subscribeBtn()->isEnabled());
  dismiss(box);

  // Each reply the same way: only "success" 1 (or true) counts.
  const struct {
    const char* reply;
    bool subscribed;
  } kReplies[] = {{R"({"error":"Connect Error! ErrorCode:500!"})", false},
                  {R"({})", false},
                  {R"({"success":"1"})", false},
                  {R"({"success":2})", false},
                  {R"({"success":true})", true}};
  for (const auto& r : kReplies) {
    controller_->showAction(shell::NetworkUtil::Reply::parse(r.reply));
    QMessageBox* shown = alert();
    ASSERT_NE(shown, nullptr) << r.reply;
    EXPECT_EQ(shown->text(), r.subscribed ? "Success" : "Error") << r.reply;
    EXPECT_EQ(controller_->subscribeBtn()->isEnabled(), !r.subscribed) << r.reply;
    dismiss(shown);
  }
}

TEST_F(LaunchWindowTest, AnAddressTheCheckRefusesIsNotSent) {
  QTest::keyClicks(controller_->emailTextField(), "Reader@Mail.example.org");
  QTest::mouseClick(controller_->subscribeBtn(), Qt::LeftButton);
  QMessageBox* box = alert();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "Error");
  EXPECT_EQ(box->informativeText(), "Email cannot be empty");
  EXPECT_EQ(server_.connections(), 0);
}

TEST_F(LaunchWindowTest, LaunchClosesTheOtherWindowsAndShowsTheMainWindow) {
  auto app = launch();
  QMainWindow* main = app->windowController->mainWindow();
  main->hide();
  QWidget other;
  other.setObjectName("Configure");
  other.show();
  workspace_.opened.clear();

  QTest::mouseClick(controller_->visitWebBtn(), Qt::LeftButton);
  EXPECT_EQ(workspace_.opened, std::vector<std::string>{settings::SettingInfo::valueOf("home_link")});

  QTest::mouseClick(controller_->launchBtn(), Qt::LeftButton);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(other.isVisible());
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(window_->result(), QDialog::Accepted);
}

}  // namespace
