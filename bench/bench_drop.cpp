#include "ProfileFixture.h"

#include "catalogue/Drop.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
#include "profile/IniFunctions.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

namespace {

constexpr int kRecords = 10000;

// A temporary executable folder whose profile holds kRecords records.
class CatalogueFolder {
public:
    CatalogueFolder()
    {
        platform::overrideExecutablePath((m_folder.path() / "Nuvik").string());
        bench::writeProfileFile(m_folder.path() / "Nuvik.ini", kRecords);
        std::filesystem::create_directories(m_folder.path() / "files");
    }
    CatalogueFolder(const CatalogueFolder&) = delete;
    CatalogueFolder& operator=(const CatalogueFolder&) = delete;
    ~CatalogueFolder() { platform::overrideExecutablePath({}); }

    std::u16string file(const std::string& name) const
    {
        const auto path = m_folder.path() / "files" / name;
        std::ofstream(path, std::ios::binary) << "some file content\n";
        return platform::fromUtf8(path.string());
    }

    // The profile functions reuse their parse of a file only once its last
    // change is a few milliseconds old; wait so the loop measures that state.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

private:
    bench::TempFolder m_folder;
};

void BM_DropKnownFile(benchmark::State& state)
{
    CatalogueFolder folder;
    auto table = std::make_unique<catalogue::NameTable>();
    const catalogue::DropData drop{true, {folder.file("known.txt")}};
    catalogue::DetailsState details;
    catalogue::handleDrop(drop, details, *table);
    CatalogueFolder::settle();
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
    CatalogueFolder::settle();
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

void BM_GetIniStringLastSection(benchmark::State& state)
{
    CatalogueFolder folder;
    CatalogueFolder::settle();
    const auto section = platform::fromCp932(bench::recordName(kRecords - 1));
    for (auto _ : state) {
        auto value = profile::GetIniString(section, u"Doc", u"");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetIniStringLastSection);

} // namespace
