#include "profile/IniBatch.h"

#include "platform/Utf8.h"
#include "profile/IniFunctions.h"

namespace profile {

IniBatch::IniBatch() : m_batch(platform::toUtf8(GetIniPath())) {}

} // namespace profile
