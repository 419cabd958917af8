#pragma once
// Turns the module catalogue property list into `Module` records. Used by
// AppModuleService at the first use of appModules(); kept apart so that a
// damaged catalogue can be tested without stopping the process.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/catalogue_records.h"
#include "platform/resources/bundle.h"
#include "platform/resources/plist.h"

namespace model {

// Nothing, with the reason in *error, when the root is not an array or a
// required key is missing or of another kind.
std::optional<std::vector<Module>> parseCatalogue(const platform::plist::Value& root, std::string* error);

// Reads "<fileName>Modules.plist" from the bundle and parses it.
std::optional<std::vector<Module>> loadCatalogue(const platform::Bundle& bundle, std::string_view fileName,
                                                 std::string* error);

}  // namespace model
