#include "ProfileFixture.h"

#include "catalogue/Drop.h"
#include "catalogue/NameList.h"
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

    std::u16string file(const std::string& name) const
    {
        const auto path = m_exe.path() / "files" / name;
        testsupport::writeFile(path, "some file content\n");
        return platform::fromUtf8(path.string());
    }

private:
    testsupport::ExecutableFolder m_exe{"nuvik-bench-drop"};
};

// Drops the file name once to record it, then again in every iteration.
void dropKnownFile(benchmark::State& state, catalogue::NameTable& table, const std::string& name)
{
    CatalogueFolder folder;
    const catalogue::DropData drop{true, {folder.file(name)}};
    catalogue::DetailsState details;
    catalogue::handleDrop(drop, details, table);
    bench::letFileSettle();
    for (auto _ : state) {
        catalogue::handleDrop(drop, details, table);
        benchmark::DoNotOptimize(details);
    }
}

void BM_DropKnownFile(benchmark::State& state)
{
    auto table = std::make_unique<catalogue::NameTable>();
    dropKnownFile(state, *table, "known.txt");
}
BENCHMARK(BM_DropKnownFile)->Unit(benchmark::kMicrosecond);

void BM_DropNewFile(benchmark::State& state)
{
    CatalogueFolder folder;
    auto table = std::make_unique<catalogue::NameTable>();
    bench::letFileSettle();
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const catalogue::DropData drop{true, {folder.file("new" + std::to_string(next++) + ".txt")}};
        catalogue::DetailsState details;
        state.ResumeTiming();
        catalogue::handleDrop(drop, details, *table);
        benchmark::DoNotOptimize(details);
    }
}
BENCHMARK(BM_DropNewFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// A drop of a known file looks for its name in the table: with 10,000 names
// and the file's last, or a Japanese name, which every name is converted to
// code page 932 to be compared with.
void BM_DropKnownFileFullTable(benchmark::State& state, const std::string& name)
{
    auto table = std::make_unique<catalogue::NameTable>();
    for (std::size_t i = 0; i + 1 < table->size(); ++i) {
        (*table)[i] = platform::fromCp932(bench::recordName(static_cast<int>(i)));
    }
    dropKnownFile(state, *table, name);
}
BENCHMARK_CAPTURE(BM_DropKnownFileFullTable, ascii, std::string("known.txt"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DropKnownFileFullTable, japanese, std::string("既知のファイル.txt"))
    ->Unit(benchmark::kMicrosecond);

// A new file dropped into the program's own table, which then saves the list
// file: 9,000 names stand in it already.
void BM_DropNewFileSavesList(benchmark::State& state)
{
    CatalogueFolder folder;
    auto& table = catalogue::NameList;
    table.fill({});
    for (int i = 0; i < 9000; ++i) {
        table[static_cast<std::size_t>(i)] = platform::fromCp932(bench::recordName(i));
    }
    bench::letFileSettle();
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table[9000].clear();
        const catalogue::DropData drop{true, {folder.file("new" + std::to_string(next++) + ".txt")}};
        catalogue::DetailsState details;
        state.ResumeTiming();
        catalogue::handleDrop(drop, details, table);
        benchmark::DoNotOptimize(details);
    }
    table.fill({});
}
BENCHMARK(BM_DropNewFileSavesList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetIniStringLastSection(benchmark::State& state)
{
    CatalogueFolder folder;
    bench::letFileSettle();
    const auto section = platform::fromCp932(bench::recordName(kRecords - 1));
    for (auto _ : state) {
        auto value = profile::GetIniString(section, u"Doc", u"");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetIniStringLastSection);

} // namespace
