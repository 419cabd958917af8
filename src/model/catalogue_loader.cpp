#include "model/catalogue_loader.h"

#include "model/app_module_service.h"

namespace model {
namespace {

using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;

const Array kNoValues;

// Reads the required string `key`; on failure records why and answers false.
bool requiredString(const Dictionary& dict, std::string_view key, std::string_view where, std::string* out,
                    std::string* error) {
  const std::string* s = dict.string(key);
  if (!s) {
    *error = std::string(where) + ": \"" + std::string(key) + "\" is missing or not a string";
    return false;
  }
  *out = *s;
  return true;
}

std::optional<Category> parseCategory(const Value& element, const std::string& where, std::string* error) {
  const Dictionary* dict = element.dictionary();
  if (!dict) {
    *error = where + ": not a dictionary";
    return std::nullopt;
  }
  Category c;
  if (!requiredString(*dict, "title", where, &c.title, error) || !requiredString(*dict, "image", where, &c.image, error) ||
      !requiredString(*dict, "description", where, &c.description, error))
    return std::nullopt;
  c.size = dict->integer("size").value_or(0);
  const Value* url = dict->find("url");
  c.url = AppModuleService::updateModuleURLFormat(url ? *url : Value(std::string()));
  const Array* urls = dict->array("urls");
  c.urls = AppModuleService::updateModuleURLsFormat(urls ? *urls : kNoValues);
  const std::string* type = dict->string("type");
  c.type = type ? *type : "Folder";
  c.state = dict->integer("state").value_or(kUnchecked);
  return c;
}

std::optional<Module> parseModule(const Value& element, size_t index, std::string* error) {
  std::string where = "module " + std::to_string(index);
  const Dictionary* dict = element.dictionary();
  if (!dict) {
    *error = where + ": not a dictionary";
    return std::nullopt;
  }
  Module m;
  if (!requiredString(*dict, "title", where, &m.title, error) || !requiredString(*dict, "image", where, &m.image, error) ||
      !requiredString(*dict, "tab", where, &m.tab, error) ||
      !requiredString(*dict, "description", where, &m.description, error))
    return std::nullopt;
  where += " (\"" + m.title + "\")";

  const Array* features = dict->array("features");
  if (!features) {
    *error = where + ": \"features\" is missing or not an array";
    return std::nullopt;
  }
  for (size_t i = 0; i < features->size(); ++i) {
    std::string fwhere = where + " feature " + std::to_string(i);
    const Dictionary* f = (*features)[i].dictionary();
    if (!f) {
      *error = fwhere + ": not a dictionary";
      return std::nullopt;
    }
    Feature feature;
    if (!requiredString(*f, "image", fwhere, &feature.image, error) ||
        !requiredString(*f, "description", fwhere, &feature.description, error))
      return std::nullopt;
    m.features.push_back(std::move(feature));
  }

  const Array* categories = dict->array("categories");
  m.categories.emplace();
  for (size_t i = 0; categories && i < categories->size(); ++i) {
    auto c = parseCategory((*categories)[i], where + " category " + std::to_string(i), error);
    if (!c) return std::nullopt;
    m.categories->push_back(std::move(*c));
  }
  return m;
}

}  // namespace

std::optional<std::vector<Module>> parseCatalogue(const Value& root, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  const Array* elements = root.array();
  if (!elements) {
    *error = "the root is not an array";
    return std::nullopt;
  }
  std::vector<Module> modules;
  modules.reserve(elements->size());
  for (size_t i = 0; i < elements->size(); ++i) {
    auto m = parseModule((*elements)[i], i, error);
    if (!m) return std::nullopt;
    modules.push_back(std::move(*m));
  }
  return modules;
}

std::optional<std::vector<Module>> loadCatalogue(const platform::Bundle& bundle, std::string_view fileName,
                                                 std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  std::string name = std::string(fileName) + "Modules";
  std::string path = bundle.pathForResource(name, "plist");
  if (path.empty()) {
    *error = name + ".plist is missing from " + bundle.resourcePath();
    return std::nullopt;
  }
  auto root = platform::plist::readFile(path);
  if (!root) {
    *error = path + " is not a readable property list";
    return std::nullopt;
  }
  auto modules = parseCatalogue(*root, error);
  if (!modules) *error = path + ": " + *error;
  return modules;
}

}  // namespace model
