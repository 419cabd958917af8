#pragma once
// The two property lists every build of the helper tool carries in sections
// of their own (.info_plist, .launchd_plist), so the relay can read the
// version of the helper it carries without running it. The Info.plist names,
// under "SMAuthorizedClients", the installed file of the one client the
// build serves: SWEEPORA_HELPER_CLIENT_PATH, set per executable.
//
// Included by exactly one source file of each helper executable, its main.
#ifndef SWEEPORA_HELPER_CLIENT_PATH
#error "SWEEPORA_HELPER_CLIENT_PATH names the authorised client"
#endif

namespace helper::embedded {

[[gnu::used, gnu::section(".info_plist")]] const char kInfoPlist[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>com.Vorstane.Sweepora.HelperTool</string>
	<key>CFBundleInfoDictionaryVersion</key>
	<string>6.0</string>
	<key>CFBundleName</key>
	<string>HelperTool</string>
	<key>CFBundleShortVersionString</key>
	<string>1.2</string>
	<key>CFBundleVersion</key>
	<string>1.0</string>
	<key>SMAuthorizedClients</key>
	<array>
		<string>)" SWEEPORA_HELPER_CLIENT_PATH R"(</string>
	</array>
</dict>
</plist>
)";

[[gnu::used, gnu::section(".launchd_plist")]] const char kLaunchdPlist[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Label</key>
	<string>com.Vorstane.Sweepora.HelperTool</string>
	<key>MachServices</key>
	<dict>
		<key>com.Vorstane.Sweepora.HelperTool</key>
		<true/>
	</dict>
</dict>
</plist>
)";

}  // namespace helper::embedded
