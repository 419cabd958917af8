#include "pages_support/fake_workspace.h"

#include <sys/stat.h>

#include <QDesktopServices>

namespace pagetest {
namespace {

constexpr const char* kSchemes[] = {"http", "https", "file"};

}  // namespace

FakeWorkspace::FakeWorkspace() {
  for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

FakeWorkspace::~FakeWorkspace() {
  for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
}

bool FakeWorkspace::revealFile(const std::string& path) {
  revealed.push_back(path);
  if (result) return *result;
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

void FakeWorkspace::openUrl(const QUrl& url) { opened.push_back(url); }

}  // namespace pagetest
