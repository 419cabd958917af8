#include "pages_support/fixture_bundle.h"

#include <stdexcept>

#include "pages_support/page_statics.h"
#include "platform/resources/bundle.h"
#include "platform/resources/plist.h"

namespace pagetest {

namespace fs = std::filesystem;
namespace plist = platform::plist;

fs::path FixtureBundle::shippedResources() { return fs::path(SWEEPORA_SOURCE_DIR) / "resources"; }

FixtureBundle::FixtureBundle(const std::string& edition) : previous_(platform::Bundle::main().resourcePath()) {
  const fs::path bundle = path();
  fs::copy(shippedResources(), bundle, fs::copy_options::recursive);

  const std::string infoPath = (bundle / "Info.plist").string();
  std::optional<plist::Value> info = plist::readFile(infoPath);
  plist::Dictionary* entries = info ? info->dictionary() : nullptr;
  const std::string* shipped = entries ? entries->string("File Name") : nullptr;
  if (shipped == nullptr) throw std::runtime_error("the shipped Info.plist has no \"File Name\"");
  const std::string shippedName = *shipped;
  for (const char* table : {"Modules", "Setting", "UI"}) {
    const fs::path from = bundle / (shippedName + table + ".plist");
    if (fs::exists(from)) fs::rename(from, bundle / (edition + table + ".plist"));
  }
  entries->set("File Name", edition);
  if (!plist::writeFile(infoPath, *info, plist::Format::Xml)) throw std::runtime_error("cannot write " + infoPath);

  platform::Bundle::setMainResourcePathForTesting(bundle.string());
  resetPageStatics();
}

FixtureBundle::~FixtureBundle() {
  platform::Bundle::setMainResourcePathForTesting(previous_);
  resetPageStatics();
}

}  // namespace pagetest
