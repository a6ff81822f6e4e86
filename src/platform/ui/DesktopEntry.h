#pragma once
// The name the desktop knows the program by: its desktop entry is installed as
// "<kDesktopEntryId>.desktop", its icon under the same name in the hicolor theme, and its
// AppStream description as "<kDesktopEntryId>.metainfo.xml" (data/).
namespace vm {

inline constexpr const char* kDesktopEntryId = "com.velmorasoftware.velmoraSDR";

}  // namespace vm
