#include "model/app_module_service.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "model/catalogue_loader.h"
#include "platform/core/dispatch.h"
#include "platform/core/memory_return.h"
#include "platform/fs/system_path.h"
#include "platform/fs/url.h"
#include "platform/resources/bundle.h"

namespace model {
namespace {

using platform::plist::Array;
using platform::plist::Value;

constexpr std::string_view kHomeMarker = "file://~/";
constexpr std::string_view kFileScheme = "file://";

// The catalogue and the edition word ship with the application; without them
// there is nothing to show.
[[noreturn]] void stopForMissingResource(const std::string& why) {
  std::fprintf(stderr, "Sweepora cannot start: %s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

void requireMainQueue() {
#ifndef NDEBUG
  if (platform::dispatch::isMainThread()) return;
  std::fprintf(stderr,
               "AppModuleService::appModules used off the main queue (tests: call "
               "platform::dispatch::drainMain() first)\n");
  std::abort();
#endif
}

std::mutex gFileNameMutex;
std::optional<std::string> gFileName;

// Touched only on the main queue.
std::optional<std::vector<Module>> gModules;

// A file location made canonical: the existing part of its path resolved, the
// rest kept. Absolute built-in locations (not below the home folder) are
// first mapped below the system root.
std::string canonicalLocation(const std::string& url, bool builtIn) {
  if (url.rfind(kFileScheme, 0) != 0) return url;
  std::string_view rest = std::string_view(url).substr(kFileScheme.size());
  if (rest.empty() || rest.front() != '/') return url;
  auto decoded = platform::percentDecode(rest);
  if (!decoded) return url;
  std::string path = std::move(*decoded);
  bool folderForm = path.size() > 1 && path.back() == '/';
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (builtIn) path = platform::systemPath(path);

  std::error_code ec;
  std::filesystem::path canon = std::filesystem::weakly_canonical(path, ec);
  if (!ec) path = canon.string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();

  std::string out = std::string(kFileScheme) + platform::percentEncodePath(path);
  if (folderForm && out.back() != '/') out.push_back('/');
  return out;
}

FolderUrl locationFromString(const std::string& raw, std::string type, int64_t checked) {
  bool builtIn = raw.rfind(kHomeMarker, 0) != 0;
  return FolderUrl{canonicalLocation(AppModuleService::updateModuleURL(raw), builtIn), std::move(type), checked};
}

}  // namespace

std::string AppModuleService::fileName() {
  std::lock_guard lock(gFileNameMutex);
  if (!gFileName) {
    auto name = platform::Bundle::main().infoString("File Name");
    if (!name) stopForMissingResource("Info.plist in " + platform::Bundle::main().resourcePath() +
                                      " has no \"File Name\" string");
    gFileName = std::move(*name);
  }
  return *gFileName;
}

std::vector<Module>& AppModuleService::appModules() {
  requireMainQueue();
  if (!gModules) {
    std::string error;
    auto modules = loadCatalogue(platform::Bundle::main(), fileName(), &error);
    if (!modules) stopForMissingResource("the module catalogue cannot be used: " + error);
    gModules = std::move(*modules);
  }
  return *gModules;
}

std::vector<Category>* AppModuleService::categories(int64_t moduleIndex) {
  auto& modules = appModules();
  if (moduleIndex < 0 || moduleIndex >= static_cast<int64_t>(modules.size())) return nullptr;
  auto& list = modules[static_cast<size_t>(moduleIndex)].categories;
  return list ? &*list : nullptr;
}

bool AppModuleService::publish(int64_t moduleIndex, std::optional<std::vector<Category>> categories) {
  auto& modules = appModules();
  if (moduleIndex < 0 || moduleIndex >= static_cast<int64_t>(modules.size())) return false;
  modules[static_cast<size_t>(moduleIndex)].categories = std::move(categories);
  // What the old results held is free now, unless a page still shows them.
  platform::returnFreedMemory();
  return true;
}

std::string AppModuleService::updateModuleURL(std::string_view url) {
  std::string out;
  size_t pos = url.find(kHomeMarker);
  if (pos == std::string_view::npos) return std::string(url);
  // The home folder is already canonical and has no trailing "/".
  std::string replacement = std::string(kFileScheme) + platform::percentEncodePath(platform::homeDirectory()) + "/";
  size_t from = 0;
  for (; pos != std::string_view::npos; pos = url.find(kHomeMarker, from)) {
    out.append(url.substr(from, pos - from));
    out += replacement;
    from = pos + kHomeMarker.size();
  }
  out.append(url.substr(from));
  return out;
}

FolderUrl AppModuleService::updateModuleURLFormat(const Value& value) {
  if (const std::string* s = value.string()) return locationFromString(*s, "Folder", kUnchecked);
  if (const auto* dict = value.dictionary()) {
    const std::string* url = dict->string("url");
    if (!url) return FolderUrl{};
    const std::string* type = dict->string("type");
    return locationFromString(*url, type ? *type : "Folder", dict->integer("checked").value_or(kUnchecked));
  }
  return FolderUrl{};
}

std::vector<FolderUrl> AppModuleService::updateModuleURLsFormat(const Array& values) {
  bool allStrings = true, allDictionaries = true;
  for (const Value& v : values) {
    allStrings = allStrings && v.string();
    allDictionaries = allDictionaries && v.dictionary();
  }
  if (!allStrings && !allDictionaries) return {};
  std::vector<FolderUrl> out;
  out.reserve(values.size());
  for (const Value& v : values) out.push_back(updateModuleURLFormat(v));
  return out;
}

void AppModuleService::setAppModulesForTesting(std::vector<Module> modules) {
  requireMainQueue();
  gModules = std::move(modules);
}

void AppModuleService::resetForTesting() {
  requireMainQueue();
  gModules.reset();
  std::lock_guard lock(gFileNameMutex);
  gFileName.reset();
}

}  // namespace model
