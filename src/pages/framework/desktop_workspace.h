#pragma once
// The product's Workspace. Revealing a file asks the session bus's
// FileManager1 service to show it (org.freedesktop.FileManager1.ShowItems),
// without waiting for the answer: a file manager that has to start first
// never holds up the window. When there is no session bus, or the call comes
// back with an error (no such service), the file's folder is opened with
// `xdg-open` given its file URL as one argument; no shell is involved.
//
// The bus call and the program start are the two ways out of the process;
// both are replaceable so tests see the URL or argument list and nothing
// starts. Main thread only.
#include <functional>

#include <QString>
#include <QStringList>

#include "pages/framework/workspace.h"

class QDBusConnection;

namespace pages {

class DesktopWorkspace final : public Workspace {
 public:
  // Sends ShowItems for one file URL. False when it could not be sent;
  // otherwise `failed` runs later on the main thread if the call fails.
  using ShowItems = std::function<bool(const QString& fileUrl, std::function<void()> failed)>;
  // Starts a program detached, arguments as given; false when it did not start.
  using StartDetached = std::function<bool(const QString& program, const QStringList& arguments)>;

  // The session bus and QProcess.
  DesktopWorkspace();
  DesktopWorkspace(ShowItems showItems, StartDetached startDetached);

  bool revealFile(const std::string& path) override;

  // ShowItems over the session bus, or over `bus`.
  static bool sessionBusShowItems(const QString& fileUrl, std::function<void()> failed);
  static bool busShowItems(const QDBusConnection& bus, const QString& fileUrl, std::function<void()> failed);
  static bool processStartDetached(const QString& program, const QStringList& arguments);

 private:
  ShowItems showItems_;
  StartDetached startDetached_;
};

}  // namespace pages
