#include "model/page_table.h"

#include "model/module_index.h"

namespace model {
namespace {

PageTable::Dict buildTable() {
  PageTable::Dict table;
  int64_t child = 0;
  for (const auto& module : module_index::kModules) {
    table.emplace(PageTable::overviewPageName(module.name), child++);
    table.emplace(PageTable::detailPageName(module.name), child++);
  }
  table.emplace(std::string(PageTable::kCleanDoneView), child);
  return table;
}

std::string removeAll(std::string_view text, std::string_view piece) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t at = text.find(piece);
    if (at == std::string_view::npos) {
      out.append(text);
      break;
    }
    out.append(text.substr(0, at));
    text.remove_prefix(at + piece.size());
  }
  return out;
}

}  // namespace

const PageTable::Dict& PageTable::tabChildrenDict() {
  static const Dict table = buildTable();
  return table;
}

std::optional<int64_t> PageTable::childIndex(std::string_view pageName) {
  const Dict& table = tabChildrenDict();
  auto it = table.find(pageName);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> PageTable::pageName(int64_t childIndex) {
  for (const auto& [name, index] : tabChildrenDict())
    if (index == childIndex) return name;
  return std::nullopt;
}

int64_t PageTable::viewNameConvertViewNumber(std::string_view name) {
  for (const auto& module : module_index::kModules)
    if (module.name == name) return module.index;
  return 0;
}

std::string PageTable::viewNumberConvertViewName(int64_t number) {
  for (const auto& module : module_index::kModules)
    if (module.index == number) return std::string(module.name);
  return "None";
}

std::pair<int64_t, std::string> PageTable::stringDeleteOverviewOrDetail(std::string_view toName) {
  if (toName.find("Overview") != std::string_view::npos) return {0, removeAll(toName, " Overview")};
  return {1, removeAll(toName, " Detail")};
}

}  // namespace model
