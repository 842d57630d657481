#include "catalogue/NameList.h"

namespace catalogue {

NameTable NameList;

int addName(NameTable& table, std::u16string_view name)
{
    for (std::size_t slot = 0; slot < table.size(); ++slot) {
        if (table[slot].empty()) {
            table[slot] = name;
            return static_cast<int>(slot);
        }
    }
    return -1;
}

} // namespace catalogue
