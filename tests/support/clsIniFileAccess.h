#pragma once

#include "profile/clsIniFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace profile {

// Reaches the class's private list split for its tests and its fuzz target.
struct clsIniFileAccess {
    static std::int32_t SplitNullList(std::vector<std::u16string>& strItems,
                                      const std::u16string& strText)
    {
        return clsIniFile::SplitNullList(strItems, strText);
    }
};

} // namespace profile
