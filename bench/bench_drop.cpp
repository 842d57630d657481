/*
 * Times catalogue::handleDrop and a single profile read against a generated profile of 10,000
 * records. Each benchmark builds its own CatalogueFolder, which has to outlive the loop because
 * the profile functions called here take no path. The two drop benchmarks differ in the branch
 * they time: one updates a record that exists, the other creates a record on each pass.
 */
#include "ProfileFixture.h"

#include "catalogue/Drop.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
#include "profile/IniFunctions.h"
#include "tests/support/TestFiles.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRecords = 10000;

// A temporary executable folder whose profile holds kRecords records.
class CatalogueFolder {
public:
    CatalogueFolder()
    {
        bench::writeProfileFile(m_exe.path() / "Nuvik.ini", kRecords);
        std::filesystem::create_directories(m_exe.path() / "files");
    }

    // Creates the file on disk, since a drop queries its size, date and attributes, and returns
    // its full path in the form DropData holds.
    std::u16string file(const std::string& name) const
    {
        const auto path = m_exe.path() / "files" / name;
        testsupport::writeFile(path, "some file content\n");
        return platform::fromUtf8(path.string());
    }

private:
    testsupport::ExecutableFolder m_exe{"nuvik-bench-drop"};
};

void BM_DropKnownFile(benchmark::State& state)
{
    CatalogueFolder folder;
    auto table = std::make_unique<catalogue::NameTable>();
    const catalogue::DropData drop{true, {folder.file("known.txt")}};
    catalogue::DetailsState details;
    // This untimed drop creates the record, as no generated name equals known.txt. The timed drops
    // then find its Name key and write only those texts that differ from the stored ones.
    catalogue::handleDrop(drop, details, *table);
    bench::letFileSettle();
    for (auto _ : state) {
        catalogue::handleDrop(drop, details, *table);
        benchmark::DoNotOptimize(details);
    }
}
BENCHMARK(BM_DropKnownFile)->Unit(benchmark::kMicrosecond);

void BM_DropNewFile(benchmark::State& state)
{
    CatalogueFolder folder;
    auto table = std::make_unique<catalogue::NameTable>();
    // The only wait: later drops meet a profile that the pass before has just changed and made one
    // section longer.
    bench::letFileSettle();
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The counter gives each pass an unused name; creating the file stays outside the timing.
        const catalogue::DropData drop{true, {folder.file("new" + std::to_string(next++) + ".txt")}};
        catalogue::DetailsState details;
        state.ResumeTiming();
        catalogue::handleDrop(drop, details, *table);
        benchmark::DoNotOptimize(details);
    }
}
// Real time includes waits for the disk, which CPU time leaves out.
BENCHMARK(BM_DropNewFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetIniStringLastSection(benchmark::State& state)
{
    CatalogueFolder folder;
    bench::letFileSettle();
    // Doc is the last key of the last section, so a search from the front has the whole file to
    // pass.
    const auto section = platform::fromCp932(bench::recordName(kRecords - 1));
    for (auto _ : state) {
        auto value = profile::GetIniString(section, u"Doc", u"");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetIniStringLastSection);

} // namespace
