#pragma once
// What every build of the helper tool does around its one Helper: the process
// settings it needs before anything else runs, and serving until the end.
#include <memory>

#include "helper/helper.h"

namespace helper {

// A client that goes away must not end the process; log lines go to the
// system log under the tool's label; freed memory goes back to the system
// rather than staying with the thread that used it.
void prepareProcess();

// Ends the process at once with `status`: static destructors must not run
// under threads that are still working. What a tool's main gives its Helper.
[[noreturn]] void endProcess(int status);

// Creates the one Helper over `listeningSocket` and serves for good.
[[noreturn]] void serve(platform::UniqueFd listeningSocket, const HelperSettings& settings,
                        std::shared_ptr<platform::Authority> authority,
                        std::shared_ptr<ServiceManager> serviceManager);

}  // namespace helper
