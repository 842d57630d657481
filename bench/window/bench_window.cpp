// "LIST" in the real window (Qt's offscreen platform): from the click on the
// button to the filled and painted list, with 10,000 shuffled names.
#include "ProfileFixture.h"

#include "catalogue/NameList.h"
#include "platform/Cp932.h"
#include "platform/gui/MmSystem.h"
#include "window/Fonts.h"
#include "window/Form1.h"
#include "window/Sound.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The names of the 10,000 records of the profile fixture, shuffled.
std::vector<std::u16string> shuffledNames()
{
    std::vector<std::u16string> names;
    for (int i = 0; i < static_cast<int>(catalogue::kNameListSlots); ++i) {
        names.push_back(platform::fromCp932(bench::recordName(i)));
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(20261231));
    return names;
}

// A zero-interval timer stands for a window event that waits: it fires on
// every pass of the event loop, so the longest time between two of its
// firings is the longest any event waited. The program runs without a running
// event loop here, so it fires only where the program yields.
class GapMeter {
public:
    GapMeter()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_last = Clock::now();
        m_longest = {};
        m_ticks = 0;
        m_timer.start();
    }

    void stop()
    {
        tick();
        m_timer.stop();
    }

    Clock::duration longest() const { return m_longest; }
    long ticks() const { return m_ticks; }

private:
    void tick()
    {
        const auto now = Clock::now();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_ticks;
    }

    QTimer m_timer;
    Clock::time_point m_last;
    Clock::duration m_longest{};
    long m_ticks = 0;
};

void BM_List10000Window(benchmark::State& state)
{
    const auto names = shuffledNames();
    window::Form1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    QWidget* listButton = form.findChild<QWidget*>(QStringLiteral("Picture1_1"));
    GapMeter meter;
    double longestGap = 0;
    long dispatches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(names.begin(), names.end(), catalogue::NameList.begin());
        QCoreApplication::processEvents();
        state.ResumeTiming();

        meter.start();
        QTest::mouseClick(listButton, Qt::LeftButton);
        form.repaint();
        meter.stop();

        longestGap = std::max(longestGap, milliseconds(meter.longest()));
        dispatches = meter.ticks();
    }
    state.counters["max_gap_ms"] = longestGap;
    state.counters["dispatches"] = static_cast<double>(dispatches);
    form.close();
}
BENCHMARK(BM_List10000Window)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // No display and no sound card needed; the click sound plays into
    // SDL's dummy device, opened before anything is timed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    window::setUpFonts();
    platform::gui::openSoundDevice();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window::ReleaseSoundData();
    platform::gui::closeSoundDevice();
    return 0;
}
