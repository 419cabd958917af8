#include "pages_fixture.h"

#include <QDesktopServices>

namespace pagestest {

LinkCatcher::LinkCatcher() {
  for (const char* scheme : {"http", "https", "file", "mailto"}) QDesktopServices::setUrlHandler(scheme, this, "open");
}

LinkCatcher::~LinkCatcher() {
  for (const char* scheme : {"http", "https", "file", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
}

void LinkCatcher::open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }

}  // namespace pagestest
