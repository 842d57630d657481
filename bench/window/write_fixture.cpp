// Writes the start-up benchmark's files beside an executable: the profile of
// 10,000 records (about 2.7 MB of code page 932) and a list file of their
// 10,000 names in shuffled order, as the program itself saves it.
//
// nuvik_write_fixture EXECUTABLE
#include "ProfileFixture.h"

#include "catalogue/ListFile.h"
#include "catalogue/NameList.h"
#include "platform/Application.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EXECUTABLE\n", argv[0]);
        return 2;
    }
    const std::string executable = argv[1];
    const int records = static_cast<int>(catalogue::kNameListSlots);
    bench::writeProfileFile(executable + ".ini", records);
    for (int i = 0; i < records; ++i) {
        catalogue::NameList[static_cast<std::size_t>(i)] = platform::fromCp932(bench::recordName(i));
    }
    std::shuffle(catalogue::NameList.begin(), catalogue::NameList.end(), std::mt19937(20261231));
    // The list file's path follows the executable's, which is not this one.
    platform::overrideExecutablePath(executable);
    return catalogue::SaveNameList() ? 0 : 1;
}
