#pragma once
// The main-queue steps every scanner takes: reading its module's categories
// at the start, posting progress and percentages while it works, and
// publishing the filled categories with done at the end. All of them may be
// called from the scanning thread; what they post runs on the main queue in
// the order posted.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/catalogue_records.h"
#include "model/folder_info.h"
#include "platform/core/types.h"

namespace scanners {

using ProgressHandler = model::FolderInfo::ProgressHandler;
using PercentHandler = model::FolderInfo::PercentHandler;
using DoneHandler = std::function<void()>;

// A copy of the module's categories, taken in a main-queue step (at once on
// the main queue). Nothing for a module without categories or an index the
// catalogue does not have.
std::optional<std::vector<model::Category>> copyCategories(int64_t moduleIndex);

// Posts one step that stores `categories` as the module's and then calls done.
void publishCategories(int64_t moduleIndex, std::optional<std::vector<model::Category>> categories, DoneHandler done);

// Post one call of the handler; an empty handler posts nothing.
void postPercent(const PercentHandler& showPercent, float value);
void postProgress(const ProgressHandler& progress, std::string text, int64_t bytes);

}  // namespace scanners
