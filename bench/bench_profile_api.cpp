#include "ProfileFixture.h"

#include "platform/ProfileApi.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kRecords = 10000;

// The profile functions keep a parsed copy only of a file whose last change
// is some milliseconds old; wait that out so that the loop measures the
// steady state.
void letFileSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

void BM_ProfileReadLastSection(benchmark::State& state)
{
    bench::TempFolder folder;
    const std::string path = (folder.path() / "Nuvik.ini").string();
    bench::writeProfileFile(path, kRecords);
    letFileSettle();
    const std::string section = bench::recordName(kRecords - 1);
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
    bench::TempFolder folder;
    const std::string path = (folder.path() / "Nuvik.ini").string();
    bench::writeProfileFile(path, kRecords);
    letFileSettle();
    WritePrivateProfileStringA("Locate", "x", "0", path.c_str());
    int next = kRecords;
    for (auto _ : state) {
        const std::string section = bench::recordName(next++);
        for (const char* key : {"Pass", "Name", "Size", "Date", "Type", "Ver", "Sei", "Doc"})
            WritePrivateProfileStringA(section.c_str(), key, "/home/user/Documents/a value",
                                       path.c_str());
    }
}
BENCHMARK(BM_ProfileNewRecord8Writes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Eight plain atomic rewrites of a file of the same size: write a temporary
// file, flush it, rename it over the old one.
void BM_AtomicRewrite8(benchmark::State& state)
{
    bench::TempFolder folder;
    const std::string path = (folder.path() / "Nuvik.ini").string();
    const std::string temp = (folder.path() / ".Nuvik.ini.tmp").string();
    bench::writeProfileFile(path, kRecords);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            const bool ok = fd >= 0 &&
                            ::write(fd, bytes.data(), bytes.size()) ==
                                static_cast<ssize_t>(bytes.size()) &&
                            ::fsync(fd) == 0;
            if (fd >= 0)
                ::close(fd);
            if (!ok || ::rename(temp.c_str(), path.c_str()) != 0)
                state.SkipWithError("rewrite failed");
        }
    }
}
BENCHMARK(BM_AtomicRewrite8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
