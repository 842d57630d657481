/*
 * Times the profile API directly, with an explicit path and code page 932 bytes, where the drop
 * benchmarks go through the catalogue. Each benchmark writes its own 10,000-record file in a
 * temporary folder before its loop starts. The eight-write and eight-rewrite loops are a pair:
 * same starting file and same number of steps, so their times can be compared per iteration.
 */
#include "ProfileFixture.h"

#include "platform/ProfileApi.h"
#include "tests/support/TestFiles.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kRecords = 10000;

void BM_ProfileReadLastSection(benchmark::State& state)
{
    testsupport::TempFolder folder{"nuvik-bench"};
    const std::string path = (folder.path() / "Nuvik.ini").string();
    bench::writeProfileFile(path, kRecords);
    bench::letFileSettle();
    const std::string section = bench::recordName(kRecords - 1);
    // The Doc value of record 9999 has 69 characters, so it fits with its terminator and is not
    // cut.
    char buffer[128];
    for (auto _ : state) {
        const DWORD n =
            GetPrivateProfileStringA(section.c_str(), "Doc", "", buffer, sizeof buffer, path.c_str());
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_ProfileReadLastSection);

// Eight writes that make one new record, as a drop of a new file does.
void BM_ProfileNewRecord8Writes(benchmark::State& state)
{
    testsupport::TempFolder folder{"nuvik-bench"};
    const std::string path = (folder.path() / "Nuvik.ini").string();
    bench::writeProfileFile(path, kRecords);
    bench::letFileSettle();
    // Adds a section outside the timing, so the first timed write already meets a changed profile.
    WritePrivateProfileStringA("Locate", "x", "0", path.c_str());
    // The file holds indexes 0 to 9999, so counting from 10000 makes every section new: the first
    // is document_10000.txt. The first key written creates the section and the other seven extend
    // it.
    int next = kRecords;
    for (auto _ : state) {
        const std::string section = bench::recordName(next++);
        for (const char* key : {"Pass", "Name", "Size", "Date", "Type", "Ver", "Sei", "Doc"})
            WritePrivateProfileStringA(section.c_str(), key, "/home/user/Documents/a value",
                                       path.c_str());
    }
}
BENCHMARK(BM_ProfileNewRecord8Writes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Eight plain atomic rewrites of a file of the same size.
void BM_AtomicRewrite8(benchmark::State& state)
{
    testsupport::TempFolder folder{"nuvik-bench"};
    const auto path = folder.path() / "Nuvik.ini";
    bench::writeProfileFile(path, kRecords);
    // Read once before the loop, so that the timing covers only the rewrites.
    const std::string bytes = testsupport::readFile(path);
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            if (!bench::plainAtomicRewrite(path, bytes))
                state.SkipWithError("rewrite failed");
        }
    }
}
BENCHMARK(BM_AtomicRewrite8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
