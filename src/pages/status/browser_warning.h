#pragma once
// The check before a scan of all modules starts: while the user runs Google
// Chrome, Firefox or Safari, the Privacy scan would read stores the browser
// holds open, so one alert names the browser and nothing starts. The
// matching is the overview's (metrics::runningBrowserMessageKey); the
// messages are the System Status settings keys. Main thread only.
class QWidget;

namespace pages::status {

// True when no browser runs; otherwise the warning has been shown (modally,
// over `parent`) and the caller must stop.
bool closeBrowserOrWarn(QWidget* parent);

}  // namespace pages::status
