#pragma once

#include "platform/ProfileDocument.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The current content of the profile file at path (native), parsed; an empty
// document when the file is missing or cannot be read. The file is looked at
// on every call; a parsed copy is reused only while the file's device, inode,
// size, modification and change times are those it was read with, and a copy
// kept right after a write of this process only while the file also holds
// its bytes, until a read made once the file's stamps lie clearly in the past
// has found them. That the file still holds them is known from a watch on
// the file where the system offers one (set right after the write, then the
// file compared once), else by comparing it on each call.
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
// removed. A path that is a symbolic link is replaced at the link's target
// (see AtomicReplace).
//
// While a ProfileBatch for path is open, a change is applied to the batch's
// pending copy instead (true when it applies there) and loadProfile reads
// that copy.
[[nodiscard]] bool writeProfile(const std::string& path, const ProfileChange& change);

// Gathers the writes of one user action on the profile file at path (native)
// and puts them in place as one atomic replace, so that after a crash the
// file holds all of them or none. From its construction on, writeProfile
// applies changes to a pending copy of the file, which loadProfile reads;
// commit (or the destructor) replaces the file once, with exactly the bytes
// the separate writes would have made, in their order. The lock is taken for
// the commit alone: when another process replaced the file meanwhile, the
// changes are applied again, in order, to what it holds then. A batch opened
// while one for the same path is open joins it, and only the outer one
// commits. Call from one thread.
class ProfileBatch {
public:
    explicit ProfileBatch(std::string path);
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;
    ~ProfileBatch();

    // Writes the pending changes; true when there were none or the file now
    // holds them, false when the file could not be written: it is then as it
    // was, and the changes are dropped. Later writes go straight to the file.
    [[nodiscard]] bool commit();

private:
    std::string m_path;
    bool m_open = true;
};

// For tests: makes the store see file times in steps of tick, as a file
// system with coarse times stamps them, and its clock run shift ahead of the
// system's. Zero for both is the normal behaviour.
void simulateCoarseFileTimes(std::chrono::nanoseconds tick, std::chrono::nanoseconds shift);

// For tests: whether a copy kept after a write is trusted, until it settles,
// through a watch on the file (the normal behaviour where the system offers
// one) or compared with the file on every read, as where it offers none.
// Copies kept before the call keep what they have.
void useFileWatches(bool use);

} // namespace platform
