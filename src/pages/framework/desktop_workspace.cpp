#include "pages/framework/desktop_workspace.h"

#include <sys/stat.h>

#include <iostream>
#include <memory>
#include <string_view>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QProcess>

#include "platform/fs/url.h"

namespace pages {
namespace {

QString fileUrl(std::string_view path, bool isDirectory) {
  // Byte for byte: names need not be UTF-8, and the URL stays ASCII.
  return QString::fromStdString(platform::Url::fileURLWithPath(path, isDirectory).absoluteString());
}

// The folder holding `path` (absolute, without a trailing "/").
std::string_view folderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? std::string_view("/") : path.substr(0, slash);
}

}  // namespace

DesktopWorkspace::DesktopWorkspace() : DesktopWorkspace(&sessionBusShowItems, &processStartDetached) {}

DesktopWorkspace::DesktopWorkspace(ShowItems showItems, StartDetached startDetached)
    : showItems_(std::move(showItems)), startDetached_(std::move(startDetached)) {}

bool DesktopWorkspace::revealFile(const std::string& path) {
  if (!path.starts_with('/')) return false;
  std::string_view file = path;
  while (file.size() > 1 && file.ends_with('/')) file.remove_suffix(1);
  struct stat info {};
  if (::lstat(std::string(file).c_str(), &info) != 0) return false;

  const QString folder = fileUrl(folderOf(file), true);
  auto openFolder = [startDetached = startDetached_, folder] {
    return startDetached(QStringLiteral("xdg-open"), QStringList{folder});
  };
  auto openFolderLater = [openFolder] {
    if (!openFolder()) std::cerr << "Revealing a file: xdg-open could not be started" << std::endl;
  };
  if (showItems_(fileUrl(file, false), openFolderLater)) return true;
  return openFolder();
}

bool DesktopWorkspace::sessionBusShowItems(const QString& fileUrl, std::function<void()> failed) {
  return busShowItems(QDBusConnection::sessionBus(), fileUrl, std::move(failed));
}

bool DesktopWorkspace::busShowItems(const QDBusConnection& bus, const QString& fileUrl, std::function<void()> failed) {
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{fileUrl} << QString();
  // The watcher lives on this thread, so its answer comes on it.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [failed = std::move(failed)](QDBusPendingCallWatcher* done) {
                     if (done->isError()) failed();
                     done->deleteLater();
                   });
  return true;
}

bool DesktopWorkspace::processStartDetached(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

}  // namespace pages
