#pragma once

#include "platform/ProfileStore.h"

namespace profile {

// One user action's writes to the program's profile, put in place as one
// atomic replace of the file. While it lives, SetIniString applies each
// write to a pending copy of the profile (true when it applies there), and
// GetIniString and GetIniInteger read that copy; commit, or the end of the
// scope, writes the file once with the bytes the separate writes would have
// made. After a crash the file holds all of the action's writes or none. A
// batch inside another joins it. Use it on the user-interface thread only.
class IniBatch {
public:
    IniBatch();
    ~IniBatch();
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;

    // True when there was nothing to write or the profile now holds every
    // write; false leaves the file as it was, and reads then give what it
    // holds. A failure is reported as a failed SetIniString is.
    [[nodiscard]] bool commit();

private:
    platform::ProfileBatch m_batch;
    bool m_committed = false;
};

} // namespace profile
