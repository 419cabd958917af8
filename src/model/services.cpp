#include "model/services.h"

#include "model/app_module_service.h"
#include "platform/fs/url.h"

namespace model {
namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

}  // namespace

std::string Services::handleString(std::string_view path) {
  std::string text(path);
  replaceAll(text, "file://", "");
  replaceAll(text, "%20", " ");
  // Bytes, not UTF-8: a file name here is any byte string but NUL.
  auto decoded = platform::percentDecode(text);
  return decoded ? std::move(*decoded) : std::string();
}

SizeAndNumber Services::calculateModuleSizeAndNumber(int64_t moduleIndex) {
  SizeAndNumber total;
  const auto& modules = AppModuleService::appModules();
  if (moduleIndex < 0 || static_cast<uint64_t>(moduleIndex) >= modules.size()) return total;
  const auto& categories = modules[static_cast<size_t>(moduleIndex)].categories;
  if (!categories) return total;
  for (const Category& category : *categories) {
    if (category.state == kUnchecked) continue;
    for (const auto& node : category.files) {
      if (node->checked == kChecked) {
        total.number += 1;
        total.size += node->size;
      } else if (node->checked == kPartlyChecked) {
        for (const auto& child : node->children) {
          if (child->checked != kChecked) continue;
          total.number += 1;
          total.size += child->size;
        }
      }
    }
  }
  return total;
}

}  // namespace model
