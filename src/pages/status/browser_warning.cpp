#include "pages/status/browser_warning.h"

#include "metrics/running_browser.h"
#include "pages/framework/dialogs.h"
#include "settings/setting_info.h"
#include "settings/widgets/localized_text.h"

namespace pages::status {

using settings::L;

bool closeBrowserOrWarn(QWidget* parent) {
  const auto key = metrics::runningBrowserMessageKey(
      {"close_chrome_browser", "close_firefox_browser", "close_safari_browser"});
  if (!key) return true;
  Dialogs::current().runModal(parent, DialogText{L("Warnning"),
                                                 QString::fromStdString(settings::SettingInfo::localizedValueOf(*key)),
                                                 {QStringLiteral("OK")},
                                                 {}});
  return false;
}

}  // namespace pages::status
