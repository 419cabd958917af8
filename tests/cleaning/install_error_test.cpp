// Why the helper tool could not help, as the client tells it: every code the
// relay (pkexec's answer, a missing helper) or the helper (polkit's answer)
// can send comes to one reason, and each reason has one text in all six
// languages.
#include "cleaning/install_error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/privilege/helper_install.h"
#include "platform/resources/plist.h"
#include "settings/interface_languages.h"

namespace {

using cleaning::HelperFailure;
using Kind = platform::Refusal::Kind;
namespace install = platform::helper_install;

constexpr HelperFailure kAllFailures[] = {HelperFailure::noAgent,          HelperFailure::notAuthorized,
                                          HelperFailure::cancelled,        HelperFailure::unavailable,
                                          HelperFailure::helperMissing,    HelperFailure::noServiceManager,
                                          HelperFailure::otherCopysHelper, HelperFailure::failed};

TEST(HelperFailure, EverySenderOfACodeReachesItsReason) {
  const struct {
    const char* sender;
    std::string code;
    HelperFailure reason;
  } cases[] = {
      {"polkit: no", install::refusalErrorCode(Kind::notAuthorized), HelperFailure::notAuthorized},
      {"polkit: challenge, no agent", install::refusalErrorCode(Kind::noAgent), HelperFailure::noAgent},
      {"polkit: prompt dismissed", install::refusalErrorCode(Kind::dismissed), HelperFailure::cancelled},
      {"polkit not there", install::refusalErrorCode(Kind::unavailable), HelperFailure::unavailable},
      {"pkexec: no agent",
       install::installErrorCode(127, "Error executing command as another user: No authentication agent found.\n"),
       HelperFailure::noAgent},
      {"pkexec: not authorized",
       install::installErrorCode(127, "Error executing command as another user: Not authorized\n"),
       HelperFailure::notAuthorized},
      {"pkexec: dialog dismissed", install::installErrorCode(126, ""), HelperFailure::cancelled},
      {"pkexec: no polkit",
       install::installErrorCode(127, "Error getting authority: Error initializing authority: Could not connect\n"),
       HelperFailure::unavailable},
      {"no systemd", install::installErrorCode(static_cast<int>(install::Status::noServiceManager), ""),
       HelperFailure::noServiceManager},
      {"helper missing", install::installErrorCode(static_cast<int>(install::Status::bundleMissing), ""),
       HelperFailure::helperMissing},
      {"helper not root's", install::installErrorCode(static_cast<int>(install::Status::bundleUnsafe), ""),
       HelperFailure::helperMissing},
      {"install step failed", install::installErrorCode(static_cast<int>(install::Status::installFailed), ""),
       HelperFailure::failed},
      {"another copy's helper", install::otherCopyErrorCode("/opt/sweepora/libexec/com.Vorstane.Sweepora.XPCService"),
       HelperFailure::otherCopysHelper},
      {"empty", "", HelperFailure::failed},
      {"not a number", "1022x", HelperFailure::failed},
      {"unknown number", "3", HelperFailure::failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sender);
    EXPECT_EQ(cleaning::helperFailureOf(c.code), c.reason) << c.code;
  }
}

TEST(HelperFailure, EachReasonHasItsOwnTextInEveryLanguage) {
  std::set<std::string> english;
  for (HelperFailure failure : kAllFailures) english.insert(cleaning::helperFailureText(failure));
  EXPECT_EQ(english.size(), std::size(kAllFailures)) << "two reasons share a text";

  for (std::string_view code : settings::kLanguageCodes) {
    SCOPED_TRACE(code);
    auto table = platform::plist::readFile(std::string(SWEEPORA_SOURCE_DIR) + "/resources/" + std::string(code) +
                                           ".lproj/English.strings");
    ASSERT_TRUE(table && table->dictionary());
    std::set<std::string> translations;
    for (const auto& text : english) {
      const std::string* translated = table->dictionary()->string(text);
      ASSERT_NE(translated, nullptr) << "\"" << text << "\" is not translated";
      translations.insert(*translated);
    }
    EXPECT_EQ(translations.size(), english.size()) << "two reasons read the same";
  }
}

}  // namespace
