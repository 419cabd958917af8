#pragma once
// Totals of a module's result that count a file once however many of its
// categories list it. LargeAndOld File holds a big old file as two records
// (a size category and an age category); the scan-all row, the detail bar
// and the clean-done page must all agree on what the user would free.
// Main queue only: they read the catalogue.
#include <cstdint>

#include "model/services.h"

namespace model {

// The module's found bytes: the categories' sizes, less every first-level
// record whose file URL an earlier record of the module already counted.
// Records that name no file (Privacy's kinds, placeholders) never repeat one
// another. 0 for an unknown module or one without categories.
int64_t distinctModuleSize(int64_t moduleIndex);

// What is checked, as Services::calculateModuleSizeAndNumber reads it (a
// checked record whole, the checked children of a partly checked one, only
// in categories whose state is not 0), each file URL counted once and every
// record that names no file counted.
SizeAndNumber distinctCheckedSizeAndNumber(int64_t moduleIndex);

}  // namespace model
