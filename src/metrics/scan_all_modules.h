#pragma once
// The product's table of scanning modules: module index -> the static scan
// of that module's service.
#include "metrics/system_status_service.h"

namespace metrics {

SystemStatusService::ModuleScans productModuleScans();

}  // namespace metrics
