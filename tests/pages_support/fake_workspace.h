#pragma once
// The desktop for page tests: files a page asks to reveal are recorded and
// nothing starts; links opened through QDesktopServices (http, https, file)
// are recorded instead of reaching a browser. Main thread only; install the
// workspace with pages::Workspace::setCurrentForTesting (PageFixture does).
// The URL handlers are taken for the object's lifetime.
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QUrl>

#include "pages/framework/workspace.h"

namespace pagetest {

class FakeWorkspace final : public QObject, public pages::Workspace {
  Q_OBJECT

 public:
  FakeWorkspace();
  ~FakeWorkspace() override;

  // Records the path; answers `result` when set, otherwise what the product
  // answers before starting anything: whether the path exists (lstat).
  bool revealFile(const std::string& path) override;

  std::optional<bool> result;
  std::vector<std::string> revealed;
  std::vector<QUrl> opened;

 public slots:
  void openUrl(const QUrl& url);
};

}  // namespace pagetest
