#include "platform/gui/workspace.h"

#include <iostream>

#include <QDesktopServices>
#include <QUrl>

namespace platform::gui {
namespace {

QUrl parse(std::string_view link) {
  return QUrl(QString::fromUtf8(link.data(), static_cast<qsizetype>(link.size())).trimmed(), QUrl::StrictMode);
}

}  // namespace

bool isWebLink(std::string_view link) {
  QUrl url = parse(link);
  if (!url.isValid() || url.host().isEmpty()) return false;
  QString scheme = url.scheme().toLower();
  return scheme == u"http" || scheme == u"https";
}

bool openWebLink(std::string_view link) {
  if (!isWebLink(link)) {
    std::cerr << "Refusing to open a link that is not http or https: " << link << std::endl;
    return false;
  }
  return QDesktopServices::openUrl(parse(link));
}

}  // namespace platform::gui
