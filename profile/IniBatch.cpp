/*
 * Commits a batch on the INI file, at the latest on destruction, and reports a failed write.
 */
#include "profile/IniBatch.h"

#include "platform/Utf8.h"
#include "profile/IniFunctions.h"

namespace profile {

IniBatch::IniBatch() : m_batch(platform::toUtf8(GetIniPath())) {}

IniBatch::~IniBatch()
{
    if (!m_committed) {
        (void)commit();
    }
}

bool IniBatch::commit()
{
    // Set before the write, so that after a failure the destructor neither retries nor reports
    // again.
    m_committed = true;
    const bool written = m_batch.commit();
    if (!written) {
        reportFailedWrite();
    }
    return written;
}

} // namespace profile
