#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder that holds the running executable, native (UTF-8), without a
// trailing "/" unless it is the root "/".
std::string appFolder();

// The executable's file name without its extension.
std::string appBaseName();

// The path of a file beside the executable, as UTF-16 text: the folder, "/"
// unless the folder's last character already is one, the base name and
// extension (for instance u".ini").
std::u16string appSiblingPath(std::u16string_view extension);

// The same path in native form (UTF-8 extension). The executable's path is
// read once per run, and each sibling path is worked out once; the reference
// stays valid until overrideExecutablePath is called. Call from one thread.
const std::string& appSiblingNativePath(std::string_view extension);

struct AppVersion {
    int major;
    int minor;
    int revision;
};

// The application's version numbers, from the build.
AppVersion appVersion();

// Makes appFolder and appBaseName answer as if the executable were exePath
// (for tests and benchmarks that need a profile beside a temporary folder);
// an empty path restores /proc/self/exe.
void overrideExecutablePath(const std::string& exePath);

} // namespace platform
