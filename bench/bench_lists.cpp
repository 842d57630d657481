// The name sort over a full table, and the list file's load and save of
// 10,000 names, beside one plain atomic rewrite of a file of the same size.
#include "catalogue/ListFile.h"
#include "catalogue/NameList.h"
#include "catalogue/ShellSort.h"

#include "ProfileFixture.h"

#include "platform/Utf8.h"
#include "tests/support/TestFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>


namespace {

namespace fs = std::filesystem;
using catalogue::NameList;

// 10,000 distinct file names of 5 to 20 characters, one in five with kana.
std::vector<std::u16string> randomNames(std::size_t count)
{
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> length(5, 20);
    std::uniform_int_distribution<int> letter(0, 35);
    std::uniform_int_distribution<int> kana(0x3042, 0x3093);
    std::set<std::u16string> seen;
    std::vector<std::u16string> names;
    while (names.size() < count) {
        std::u16string name;
        const bool japanese = names.size() % 5 == 0;
        for (int n = length(random); n > 0; --n) {
            const int l = letter(random);
            name.push_back(japanese ? static_cast<char16_t>(kana(random))
                                    : static_cast<char16_t>(l < 26 ? u'a' + l : u'0' + l - 26));
        }
        name += u".txt";
        if (seen.insert(name).second) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

void sortBench(benchmark::State& state, std::vector<std::u16string> table)
{
    std::int64_t moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto items = table;
        moves = 0;
        state.ResumeTiming();
        catalogue::ShellSort(items, [&moves] { ++moves; });
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["moves"] = static_cast<double>(moves);
}

void BM_ShellSort10000Random(benchmark::State& state)
{
    sortBench(state, randomNames(catalogue::kNameListSlots));
}
BENCHMARK(BM_ShellSort10000Random)->Unit(benchmark::kMillisecond);

void BM_ShellSort10000Half(benchmark::State& state)
{
    auto table = randomNames(catalogue::kNameListSlots / 2);
    table.resize(catalogue::kNameListSlots);
    std::shuffle(table.begin(), table.end(), std::mt19937(5));
    sortBench(state, std::move(table));
}
BENCHMARK(BM_ShellSort10000Half)->Unit(benchmark::kMillisecond);

// A temporary folder for the list file, and NameList filled with names.
class ListFolder {
public:
    ListFolder()
    {
        (void)catalogue::LoadNameList();
        const auto names = randomNames(catalogue::kNameListSlots);
        std::copy(names.begin(), names.end(), NameList.begin());
    }
    ~ListFolder() { NameList.fill({}); }
    ListFolder(const ListFolder&) = delete;
    ListFolder& operator=(const ListFolder&) = delete;
    fs::path listPath() const { return m_exe.path() / "Nuvik.dat"; }

private:
    testsupport::ExecutableFolder m_exe{"nuvik-bench-lists"};
};

void BM_SaveNameList10000(benchmark::State& state)
{
    const ListFolder folder;
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalogue::SaveNameList());
    }
}
BENCHMARK(BM_SaveNameList10000)->Unit(benchmark::kMillisecond);

// The floor for a save: the bytes that SaveNameList writes, put in a new file
// in the same folder, flushed and renamed over the old one.
void BM_PlainAtomicRewrite10000(benchmark::State& state)
{
    const ListFolder folder;
    (void)catalogue::SaveNameList();
    const std::string bytes = testsupport::readFile(folder.listPath());
    for (auto _ : state) {
        if (!bench::plainAtomicRewrite(folder.listPath(), bytes)) {
            state.SkipWithError("rewrite failed");
            break;
        }
    }
}
BENCHMARK(BM_PlainAtomicRewrite10000)->Unit(benchmark::kMillisecond);

// Loads the list file of folder into a free table, over and over.
void loadBench(benchmark::State& state, const ListFolder& folder)
{
    for (auto _ : state) {
        state.PauseTiming();
        NameList.fill({});
        state.ResumeTiming();
        benchmark::DoNotOptimize(catalogue::LoadNameList());
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(folder.listPath()));
}

void BM_LoadNameList10000(benchmark::State& state)
{
    const ListFolder folder;
    (void)catalogue::SaveNameList();
    loadBench(state, folder);
}
BENCHMARK(BM_LoadNameList10000)->Unit(benchmark::kMillisecond);

// Files far beyond what the writer produces: one line of 50 MB (an item too
// long to keep), and 100 MB of names of which the table takes 10,000.
void bigFileBench(benchmark::State& state, const std::string& line, std::size_t bytes)
{
    const ListFolder folder;
    {
        std::ofstream out(folder.listPath(), std::ios::binary);
        for (std::size_t written = 0; written < bytes; written += line.size()) {
            out << line;
        }
    }
    loadBench(state, folder);
}

void BM_LoadNameList50MBLine(benchmark::State& state)
{
    bigFileBench(state, std::string(1 << 20, 'x'), 50u << 20);
}
BENCHMARK(BM_LoadNameList50MBLine)->Unit(benchmark::kMillisecond);

void BM_LoadNameList100MBOfNames(benchmark::State& state)
{
    bigFileBench(state, "\"a catalogued name.txt\"\r\n", 100u << 20);
}
BENCHMARK(BM_LoadNameList100MBOfNames)->Unit(benchmark::kMillisecond);

} // namespace
