#pragma once

#include "platform/ProfileDocument.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The current content of the profile file at path (native), parsed; an empty
// document when the file is missing or cannot be read. The file is looked at
// on every call; a parsed copy is reused only while the file's device, inode,
// size, modification and change times are those it was read with.
std::shared_ptr<const ProfileDocument> loadProfile(const std::string& path);

// One change of a profile file.
struct ProfileChange {
    enum class Kind { SetValue, RemoveKey, RemoveSection };
    Kind kind;
    std::string_view section;
    std::string_view key;   // unused for RemoveSection
    std::string_view value; // SetValue only
};

// Applies change to the profile file at path, creating it when missing.
// Returns false, leaving the file as it was, when the folder or the file
// cannot be read or written (also when the file exists and this user may not
// write it, whatever its folder allows); true also when there was nothing to
// change.
//
// The file is replaced atomically through platform::AtomicReplace: the new
// content goes to "." + file name + ".tmp" in the same folder, is flushed to
// disk and renamed over the file, so that the file is always either the old
// or the new whole version; it keeps the old file's permission bits and,
// where allowed, its owner and group. The read-modify-replace holds the
// exclusive flock on the lock file "." + file name + ".lock" beside it, so
// that writers in several processes lose no write; under that lock a
// temporary file that is still there was left by a writer that died, and is
// removed.
[[nodiscard]] bool writeProfile(const std::string& path, const ProfileChange& change);

} // namespace platform
