#include "shell_fixture.h"

namespace shelltest {

FakeWorkspace::FakeWorkspace() {
  QDesktopServices::setUrlHandler("https", this, "open");
  QDesktopServices::setUrlHandler("http", this, "open");
}

FakeWorkspace::~FakeWorkspace() {
  QDesktopServices::unsetUrlHandler("https");
  QDesktopServices::unsetUrlHandler("http");
}

void FakeWorkspace::open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }

}  // namespace shelltest
