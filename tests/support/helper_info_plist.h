#pragma once
// The Info.plist a helper run inside a test reads: the helper's bundle
// identifier and version, nothing more. Header only.
namespace testsupport {

inline constexpr char kHelperInfoPlist[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.Vorstane.Sweepora.HelperTool</string>
<key>CFBundleVersion</key><string>1.0</string>
</dict></plist>)";

}  // namespace testsupport
