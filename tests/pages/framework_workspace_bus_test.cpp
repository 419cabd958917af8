// The FileManager1 call on a real bus: a private dbus-daemon with no
// service activation, a stand-in file manager on a second connection, and
// the workspace's own call. The call never waits for its answer; an error
// answer (no file manager) opens the folder instead.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "pages/framework/desktop_workspace.h"
#include "pages_support/page_fixture.h"
#include "platform/fs/url.h"

namespace {

class FileManagerStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public slots:
  void ShowItems(const QStringList& uris, const QString& startupId) {
    calls.push_back({uris, startupId});
  }

 public:
  std::vector<std::pair<QStringList, QString>> calls;
};

class FileManagerBusTest : public pagetest::PageFixture {
 protected:
  void SetUp() override {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    ASSERT_FALSE(daemon.isEmpty()) << "dbus-daemon is missing (scripts/deps installs it)";
    const auto socket = dir().path() / "bus";
    const auto config = dir().writeFile("bus.conf",
                                        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                        "<busconfig><type>session</type><listen>unix:path=" +
                                            socket.string() +
                                            "</listen><auth>EXTERNAL</auth>"
                                            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    // The daemon prints its address once it takes connections.
    daemon_.start(daemon, {"--config-file=" + QString::fromStdString(config.string()), "--nofork", "--nopidfile",
                           "--print-address"});
    ASSERT_TRUE(daemon_.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return daemon_.canReadLine(); })) << "the bus did not come up";
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  void TearDown() override {
    QDBusConnection::disconnectFromBus("client");
    QDBusConnection::disconnectFromBus("file-manager");
    daemon_.kill();
    daemon_.waitForFinished();
  }

  QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address_, name); }

  QProcess daemon_;
  QString address_;
  // The product workspace on the private bus; programs it starts are recorded.
  std::vector<QStringList> started;
  pages::DesktopWorkspace workspace{
      [this](const QString& url, std::function<void()> failed) {
        return pages::DesktopWorkspace::busShowItems(connect("client"), url, std::move(failed));
      },
      [this](const QString& program, const QStringList& arguments) {
        started.push_back(QStringList{program} + arguments);
        return true;
      }};
};

TEST_F(FileManagerBusTest, ShowItemsReachesTheFileManagerWithoutWaiting) {
  FileManagerStandIn fileManager;
  QDBusConnection service = connect("file-manager");
  ASSERT_TRUE(service.isConnected());
  ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &fileManager, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));

  const std::string file = dir().writeFile("it's a \"report\"; -x.txt").string();

  EXPECT_TRUE(workspace.revealFile(file));
  // The stand-in answers on this thread: had the call waited, it could not have.
  EXPECT_TRUE(fileManager.calls.empty());
  ASSERT_TRUE(waitFor([&] { return !fileManager.calls.empty(); }));
  settle(std::chrono::milliseconds(100));
  ASSERT_EQ(fileManager.calls.size(), 1u);
  ASSERT_EQ(fileManager.calls[0].first.size(), 1);
  EXPECT_EQ(platform::Url(fileManager.calls[0].first[0].toStdString()).path(), file);
  EXPECT_EQ(fileManager.calls[0].second, "");
  EXPECT_TRUE(started.empty());
}

TEST_F(FileManagerBusTest, WithoutAFileManagerTheFolderOpens) {
  const std::string file = dir().writeFile("sub/report.txt").string();

  EXPECT_TRUE(workspace.revealFile(file));
  EXPECT_TRUE(started.empty());
  ASSERT_TRUE(waitFor([&] { return !started.empty(); }));
  settle();
  const QString folder = QString::fromStdString(platform::Url::fileURLWithPath(dir().str() + "/sub", true).absoluteString());
  EXPECT_EQ(started, (std::vector<QStringList>{{"xdg-open", folder}}));

  // No bus at all: the call is not sent.
  EXPECT_FALSE(pages::DesktopWorkspace::busShowItems(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "none"),
                                                     "file:///x", [] {}));
  QDBusConnection::disconnectFromBus("none");
}

}  // namespace

#include "framework_workspace_bus_test.moc"
