#include "pages/framework/clean_end.h"

#include "cleaning/install_error.h"
#include "model/language_bundle.h"
#include "model/services.h"

namespace pages {
namespace {

std::string L(const char* english) { return model::LanguageBundle::localized(english); }

std::string withCount(std::string text, size_t count) {
  const auto at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
  return text;
}

std::string failureList(const std::vector<std::string>& errorFiles) {
  std::string text = withCount(L("%1 items could not be removed:"), errorFiles.size());
  for (size_t i = 0; i < errorFiles.size() && i < kListedFailures; ++i) {
    std::string path = model::Services::handleString(errorFiles[i]);
    text += "\n" + (path.empty() ? errorFiles[i] : path);
  }
  if (errorFiles.size() > kListedFailures) text += "\n" + withCount(L("and %1 more"), errorFiles.size() - kListedFailures);
  return text;
}

CleanEnd failed(std::string message, int64_t number, int64_t size) {
  return {L("Clean Failed"), std::move(message), number > 0, number, size};
}

}  // namespace

CleanEnd cleanEndAfterDone(bool result, const std::vector<std::string>& errorFiles, int64_t number, int64_t size) {
  if (!errorFiles.empty()) return failed(failureList(errorFiles), number, size);
  if (!result) return failed(L("The clean did not finish."), number, size);
  return {{}, {}, true, number, size};
}

CleanEnd cleanEndAfterInstallError(const std::string& message, int64_t number, int64_t size) {
  CleanEnd end = failed(localizedHelperFailure(message), number, size);
  end.installError = true;
  return end;
}

std::string localizedHelperFailure(const std::string& message) {
  const auto lineEnd = message.find('\n');
  if (lineEnd == std::string::npos) return model::LanguageBundle::localized(message);
  return model::LanguageBundle::localized(message.substr(0, lineEnd)) + message.substr(lineEnd);
}

std::string helperFailureMessage(const std::string& code) {
  return localizedHelperFailure(cleaning::helperFailureMessage(code));
}

}  // namespace pages
