#include "cleaning/install_error.h"

#include <charconv>
#include <cstdint>

namespace cleaning {
namespace {

// The number before the detail, if any.
std::string_view codeNumber(std::string_view code) { return code.substr(0, code.find(':')); }

int64_t codeValue(std::string_view code) {
  code = codeNumber(code);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
  if (ec != std::errc() || end != code.data() + code.size() || code.empty()) return 0;
  return value;
}

}  // namespace

std::string installErrorMessage(std::string_view code) {
  switch (codeValue(code)) {
    case 1000: return "A failure when referencing a bundle that doesn't exist";
    case 1001: return "A failure when trying to get the SecStaticCode for a bundle, but it is unsigned";
    case 1002: return "Unknown failure when calling SecStaticCodeCreateWithPath";
    case 1003: return "Unknown failure when calling SecCodeCopySigningInformation for a bundle";
    case 1010: return "Failure when calling SMJobBless";
    case 1012: return "The installed helper tool serves another copy of the application";
    case 1020: return "Authorization was denied by the system when asking a user for authorization";
    case 1021: return "The user canceled a prompt for authorization";
    case 1022: return "Unable to prompt the user (interaction disallowed)";
    case 1023: return "Unknown failure when prompting the user for authorization";
    default: return "Unkown Error!";
  }
}

HelperFailure helperFailureOf(std::string_view code) {
  switch (codeValue(code)) {
    case 1000:
    case 1001: return HelperFailure::helperMissing;
    case 1011: return HelperFailure::noServiceManager;
    case 1012: return HelperFailure::otherCopysHelper;
    case 1020: return HelperFailure::notAuthorized;
    case 1021: return HelperFailure::cancelled;
    case 1022: return HelperFailure::noAgent;
    case 1023: return HelperFailure::unavailable;
    default: return HelperFailure::failed;
  }
}

const char* helperFailureText(HelperFailure failure) {
  switch (failure) {
    case HelperFailure::noAgent:
      return "Administrator rights are needed, but no authentication agent is running to ask for the password.";
    case HelperFailure::notAuthorized:
      return "Administrator rights were not granted: the password was refused, or this user may not do this.";
    case HelperFailure::cancelled:
      return "Administrator rights were not granted: the password prompt was closed.";
    case HelperFailure::unavailable:
      return "Administrator rights could not be asked for: the system's authorization service did not answer.";
    case HelperFailure::helperMissing:
      return "The helper tool's files are missing or not installed safely. Reinstall the application.";
    case HelperFailure::noServiceManager:
      return "The helper tool needs systemd to start it, and systemd does not run this system.";
    case HelperFailure::otherCopysHelper:
      return "The helper tool installed on this system serves a copy of Sweepora in another folder. To use this "
             "copy, remove that one first with:";
    case HelperFailure::failed: break;
  }
  return "The helper tool could not be installed or started.";
}

std::string helperFailureCommand(std::string_view code) {
  if (helperFailureOf(code) != HelperFailure::otherCopysHelper) return "";
  const auto colon = code.find(':');
  if (colon == std::string_view::npos || colon + 1 == code.size()) return "";
  return "SWEEPORA_PREFIX=" + std::string(code.substr(colon + 1)) + " scripts/uninstall";
}

std::string helperFailureMessage(std::string_view code) {
  std::string message = helperFailureText(helperFailureOf(code));
  if (const std::string command = helperFailureCommand(code); !command.empty()) message += "\n" + command;
  return message;
}

}  // namespace cleaning
