// Drops and profile reads through the calls the program makes. The Shipped
// benchmarks and the record writes use the profile the program itself finds,
// beside this executable and named after it (nothing overrides the
// executable's path); the others use a temporary executable folder.
#include "ProfileFixture.h"

#include "catalogue/Drop.h"
#include "catalogue/ListFile.h"
#include "catalogue/NameList.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
#include "profile/IniFunctions.h"
#include "tests/support/TestFiles.h"

#include <benchmark/benchmark.h>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 10000;

fs::path writeDropFile(const fs::path& path, std::string_view content)
{
    fs::create_directories(path.parent_path());
    testsupport::writeFile(path, content);
    return path;
}

std::u16string asText(const fs::path& path)
{
    return platform::fromUtf8(path.string());
}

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
        return asText(writeDropFile(m_exe.path() / "files" / name, "some file content\n"));
    }

private:
    testsupport::ExecutableFolder m_exe{"nuvik-bench-drop"};
};

// The fixture profile where the program looks for it: beside the running
// executable, named after it. The dropped files lie in a temporary folder.
// The profile and its lock and temporary files go with the object.
class ShippedProfile {
public:
    ShippedProfile() : m_path(platform::toUtf8(profile::GetIniPath()))
    {
        bench::writeProfileFile(m_path, kRecords);
    }
    ShippedProfile(const ShippedProfile&) = delete;
    ShippedProfile& operator=(const ShippedProfile&) = delete;
    ~ShippedProfile()
    {
        std::error_code ignored;
        const auto [folder, name] = splitName();
        fs::remove(m_path, ignored);
        fs::remove(folder / ("." + name + ".lock"), ignored);
        fs::remove(folder / ("." + name + ".tmp"), ignored);
    }

    const fs::path& path() const { return m_path; }
    std::u16string file(const std::string& name, std::string_view content = "some file content\n") const
    {
        return asText(writeDropFile(m_files.path() / name, content));
    }
    fs::path filesFolder() const { return m_files.path(); }

private:
    std::pair<fs::path, std::string> splitName() const
    {
        return {m_path.parent_path(), m_path.filename().string()};
    }

    fs::path m_path;
    testsupport::TempFolder m_files{"nuvik-bench-files"};
};

// Drops of a file whose record is stored and up to date: reads only, and the
// search of the table for its name.
template <typename Folder>
void dropKnownFile(benchmark::State& state, const Folder& folder, catalogue::NameTable& table,
                   const std::string& name = "known.txt")
{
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
    dropKnownFile(state, CatalogueFolder(), *table);
}
BENCHMARK(BM_DropKnownFile)->Unit(benchmark::kMicrosecond);

void BM_DropKnownFileShipped(benchmark::State& state)
{
    auto table = std::make_unique<catalogue::NameTable>();
    dropKnownFile(state, ShippedProfile(), *table);
}
BENCHMARK(BM_DropKnownFileShipped)->Unit(benchmark::kMicrosecond);

// A drop of a known file looks for its name in the table: with 10,000 names
// and the file's last, or a Japanese name, which every name is converted to
// code page 932 to be compared with.
void BM_DropKnownFileFullTable(benchmark::State& state, const std::string& name)
{
    auto table = std::make_unique<catalogue::NameTable>();
    for (std::size_t i = 0; i + 1 < table->size(); ++i) {
        (*table)[i] = platform::fromCp932(bench::recordName(static_cast<int>(i)));
    }
    dropKnownFile(state, ShippedProfile(), *table, name);
}
BENCHMARK_CAPTURE(BM_DropKnownFileFullTable, ascii, std::string("known.txt"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DropKnownFileFullTable, japanese, std::string("既知のファイル.txt"))
    ->Unit(benchmark::kMicrosecond);

// A drop of a file with no record yet: the reads of the presence test and the
// eight writes of the new record.
void BM_DropNewRecord(benchmark::State& state)
{
    ShippedProfile profile;
    auto table = std::make_unique<catalogue::NameTable>();
    bench::letFileSettle();
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const catalogue::DropData drop{true, {profile.file("new" + std::to_string(next++) + ".txt")}};
        catalogue::DetailsState details;
        state.ResumeTiming();
        catalogue::handleDrop(drop, details, *table);
        benchmark::DoNotOptimize(details);
    }
}
BENCHMARK(BM_DropNewRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new file dropped into the program's own table, as in the program: the
// record's writes, then the save of the list file beside the executable,
// with 9,000 names in the table already.
void BM_DropNewFileSavesList(benchmark::State& state)
{
    ShippedProfile profile;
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
        const catalogue::DropData drop{true, {profile.file("new" + std::to_string(next++) + ".txt")}};
        catalogue::DetailsState details;
        state.ResumeTiming();
        catalogue::handleDrop(drop, details, table);
        benchmark::DoNotOptimize(details);
    }
    table.fill({});
    const fs::path list = platform::toUtf8(catalogue::GetListPath());
    std::error_code ignored;
    fs::remove(list, ignored);
    fs::remove(list.parent_path() / ("." + list.filename().string() + ".lock"), ignored);
    fs::remove(list.parent_path() / ("." + list.filename().string() + ".tmp"), ignored);
}
BENCHMARK(BM_DropNewFileSavesList)->Unit(benchmark::kMillisecond)->UseRealTime();

// Drops of two files of one name from two folders, in turn: each drop finds
// the stored Pass, Size and Date differing and writes them.
void BM_DropChangedRecord(benchmark::State& state)
{
    ShippedProfile profile;
    auto table = std::make_unique<catalogue::NameTable>();
    const std::u16string first = profile.file("a/changed.txt", "short\n");
    const std::u16string second = profile.file("b/changed.txt", "a longer content\n");
    const std::string older = (profile.filesFolder() / "a" / "changed.txt").string();
    const timeval times[2] = {{1700000000, 0}, {1700000000, 0}};
    ::utimes(older.c_str(), times);
    const catalogue::DropData drops[2] = {{true, {first}}, {true, {second}}};
    catalogue::DetailsState details;
    catalogue::handleDrop(drops[1], details, *table);
    bench::letFileSettle();
    int next = 0;
    for (auto _ : state) {
        catalogue::handleDrop(drops[next++ % 2], details, *table);
        benchmark::DoNotOptimize(details);
    }
}
BENCHMARK(BM_DropChangedRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

// One plain atomic rewrite of the same profile: the reference for the two
// benchmarks above.
void BM_AtomicRewrite1(benchmark::State& state)
{
    ShippedProfile profile;
    const std::string bytes = testsupport::readFile(profile.path());
    for (auto _ : state) {
        if (!bench::plainAtomicRewrite(profile.path(), bytes)) {
            state.SkipWithError("rewrite failed");
            break;
        }
    }
}
BENCHMARK(BM_AtomicRewrite1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first read of the profile at start-up: the file read whole and parsed,
// as each changed file is. Each round gives the file new times, so that no
// parsed copy is reused.
void BM_ProfileFirstParse(benchmark::State& state)
{
    const ShippedProfile profile;
    timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    for (auto _ : state) {
        state.PauseTiming();
        ++times[0].tv_sec;
        ++times[1].tv_sec;
        ::utimensat(AT_FDCWD, profile.path().c_str(), times, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(profile::GetIniInteger(u"Locate", u"x", 0));
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(profile.path()));
}
BENCHMARK(BM_ProfileFirstParse)->Unit(benchmark::kMillisecond);

void getLastSection(benchmark::State& state)
{
    bench::letFileSettle();
    const auto section = platform::fromCp932(bench::recordName(kRecords - 1));
    for (auto _ : state) {
        auto value = profile::GetIniString(section, u"Doc", u"");
        benchmark::DoNotOptimize(value);
    }
}

void BM_GetIniStringLastSection(benchmark::State& state)
{
    const CatalogueFolder folder;
    getLastSection(state);
}
BENCHMARK(BM_GetIniStringLastSection);

void BM_GetIniStringLastSectionShipped(benchmark::State& state)
{
    const ShippedProfile profile;
    getLastSection(state);
}
BENCHMARK(BM_GetIniStringLastSectionShipped);

} // namespace
