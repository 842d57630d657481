#include "platform/gui/MmSystem.h"
#include "platform/gui/Resources.h"
#include "platform/gui/WaveImage.h"
#include "window/Sound.h"

#include <SDL.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Samples = std::vector<Sint16>;

// The device plays 16-bit mono at 11025 Hz; the disk driver writes exactly
// that. A resource's samples as the device plays them, converted by SDL as
// the player converts them (the 8-bit hover sound; the click is already in
// the device's format).
Samples deviceSamples(int id)
{
    const auto bytes = LoadResData(id, "CUSTOM");
    const auto wave = platform::gui::parseWave(bytes);
    if (!wave || wave->samples.empty()) {
        return {};
    }
    SDL_AudioCVT cvt;
    SDL_BuildAudioCVT(&cvt, wave->bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB,
                      static_cast<Uint8>(wave->channels), static_cast<int>(wave->samplesPerSec),
                      AUDIO_S16SYS, 1, 11025);
    std::vector<Uint8> buffer(wave->samples.size() * static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(buffer.data(), wave->samples.data(), wave->samples.size());
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(wave->samples.size());
    std::size_t length = wave->samples.size();
    if (cvt.needed != 0) {
        SDL_ConvertAudio(&cvt);
        length = static_cast<std::size_t>(cvt.len_cvt);
    }
    Samples out(length / 2);
    std::memcpy(out.data(), buffer.data(), out.size() * 2);
    return out;
}

Samples readCapture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    Samples out(static_cast<std::size_t>(bytes.size()) / 2);
    if (!out.empty()) {
        std::memcpy(out.data(), bytes.constData(), out.size() * 2);
    }
    return out;
}

// Where a sound begins in the capture (its first non-zero samples are found)
// and how many of its samples follow there unchanged; length 0 when absent.
struct Match {
    std::size_t start = 0;
    std::size_t length = 0;
};

Match find(const Samples& capture, const Samples& sound, std::size_t from = 0)
{
    const auto firstSound = std::find_if(sound.begin(), sound.end(), [](Sint16 s) { return s != 0; });
    const auto lead = static_cast<std::size_t>(firstSound - sound.begin());
    const std::size_t key = std::min<std::size_t>(32, sound.size() - lead);
    if (capture.size() < from + lead + key) {
        return {};
    }
    const auto it = std::search(capture.begin() + static_cast<std::ptrdiff_t>(from + lead),
                                capture.end(), firstSound,
                                firstSound + static_cast<std::ptrdiff_t>(key));
    if (it == capture.end()) {
        return {};
    }
    Match m;
    m.start = static_cast<std::size_t>(it - capture.begin()) - lead;
    while (m.start + m.length < capture.size() && m.length < sound.size()
           && capture[m.start + m.length] == sound[m.length]) {
        ++m.length;
    }
    return m;
}

bool silent(const Samples& capture, std::size_t from, std::size_t to)
{
    return std::all_of(capture.begin() + static_cast<std::ptrdiff_t>(from),
                       capture.begin() + static_cast<std::ptrdiff_t>(to),
                       [](Sint16 s) { return s == 0; });
}

// Whether the capture holds the whole of sound, followed by a device buffer of silence.
bool arrivedWhole(const QString& path, const Samples& sound)
{
    const Samples capture = readCapture(path);
    const Match m = find(capture, sound);
    return m.length == sound.size() && capture.size() >= m.start + m.length + 256;
}

} // namespace

class SoundTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void captureHoverThenClick();
    void hoverWhileTheDeviceOpens();
    void cutOff_data();
    void cutOff();
    void silentWithoutDevice();
    void rapidRestarts();

private:
    QString startCapture();

    QTemporaryDir m_dir;
    Samples m_hover;
    Samples m_click;
};

void SoundTest::init()
{
    m_hover = deviceSamples(101);
    m_click = deviceSamples(102);
    QCOMPARE(m_hover.size(), std::size_t{1006});
    QCOMPARE(m_click.size(), std::size_t{15713});
}

void SoundTest::cleanup()
{
    window::ReleaseSoundData();
    platform::gui::closeSoundDevice();
}

// Opens the device on a capture file of this test's own.
QString SoundTest::startCapture()
{
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + ".raw");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(path));
    if (!platform::gui::openSoundDevice()) {
        return {};
    }
    return path;
}

void SoundTest::captureHoverThenClick()
{
    const QString path = startCapture();
    QVERIFY(!path.isEmpty());

    window::PlayResourceSound(101);
    QTRY_VERIFY_WITH_TIMEOUT(arrivedWhole(path, m_hover), 10000);
    window::PlayResourceSound(102);
    QTRY_VERIFY_WITH_TIMEOUT(arrivedWhole(path, m_click), 10000);
    platform::gui::closeSoundDevice();

    // Silence, the whole hover sound once, silence, the whole click once, silence.
    const Samples capture = readCapture(path);
    const Match hover = find(capture, m_hover);
    const Match click = find(capture, m_click);
    QCOMPARE(hover.length, m_hover.size());
    QCOMPARE(click.length, m_click.size());
    QVERIFY(click.start >= hover.start + hover.length);
    QVERIFY(silent(capture, 0, hover.start));
    QVERIFY(silent(capture, hover.start + hover.length, click.start));
    QVERIFY(silent(capture, click.start + click.length, capture.size()));
}

void SoundTest::hoverWhileTheDeviceOpens()
{
    const QString path = m_dir.filePath(QStringLiteral("opening.raw"));
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(path));
    platform::gui::startOpeningSoundDevice();
    // At once, as a pointer already over a button when the window appears:
    // the sound waits for the device and plays whole.
    window::PlayResourceSound(101);
    QTRY_VERIFY_WITH_TIMEOUT(arrivedWhole(path, m_hover), 10000);
    QVERIFY(platform::gui::openSoundDevice());
}

void SoundTest::cutOff_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<int>("second");
    // The device plays in real time, 256 samples (23 ms) per buffer: by 50 ms
    // it has taken at most three buffers of the 1,006-sample hover sound, by
    // 200 ms at most ten of the 15,713-sample click sound.
    QTest::newRow("click cuts hover") << 101 << 50 << 102;
    QTest::newRow("hover cuts click") << 102 << 200 << 101;
}

void SoundTest::cutOff()
{
    QFETCH(int, first);
    QFETCH(int, waitMs);
    QFETCH(int, second);
    const Samples& cut = first == 101 ? m_hover : m_click;
    const Samples& whole = second == 101 ? m_hover : m_click;

    const QString path = startCapture();
    QVERIFY(!path.isEmpty());
    window::PlayResourceSound(static_cast<std::int16_t>(first));
    QTest::qWait(waitMs);
    window::PlayResourceSound(static_cast<std::int16_t>(second));
    QTRY_VERIFY_WITH_TIMEOUT(arrivedWhole(path, whole), 10000);
    platform::gui::closeSoundDevice();

    // Silence, the start of the first sound, at once the whole second one, silence.
    const Samples capture = readCapture(path);
    const Match head = find(capture, cut);
    const Match tail = find(capture, whole, head.start + head.length);
    QVERIFY2(head.length > 0 && head.length < cut.size(), qPrintable(QString::number(head.length)));
    QCOMPARE(tail.start, head.start + head.length);
    QCOMPARE(tail.length, whole.size());
    QVERIFY(silent(capture, 0, head.start));
    QVERIFY(silent(capture, tail.start + tail.length, capture.size()));
}

void SoundTest::silentWithoutDevice()
{
    const bool device = qEnvironmentVariableIntValue("NUVIK_EXPECT_AUDIO_DEVICE") != 0;
    QCOMPARE(platform::gui::openSoundDevice(), device);

    window::PlayResourceSound(101);
    QCOMPARE(window::SoundData.size(), std::size_t{1052});
    window::PlayResourceSound(102);
    QCOMPARE(window::SoundData.size(), std::size_t{31484});
    QCOMPARE(sndPlaySoundA(window::SoundData.data(), SND_ASYNC | SND_NODEFAULT | SND_MEMORY) != 0,
             device);

    // Images that cannot be played: nothing is played, with or without a device.
    std::vector<std::uint8_t> notWave(window::SoundData);
    std::memcpy(notWave.data() + 8, "WAVX", 4);
    QCOMPARE(sndPlaySoundA(notWave.data(), SND_ASYNC | SND_NODEFAULT | SND_MEMORY), 0);
    const char junk[16] = "not a RIFF file";
    QCOMPARE(sndPlaySoundA(junk, SND_ASYNC | SND_NODEFAULT | SND_MEMORY), 0);
    QCOMPARE(sndPlaySoundA(window::SoundData.data(), SND_ASYNC | SND_NODEFAULT), 0);
    QCOMPARE(sndPlaySoundA(nullptr, 0), 1);

    window::PlayResourceSound(999);
    QVERIFY(window::SoundData.empty());
}

void SoundTest::rapidRestarts()
{
    // Each sound is cut off by the next at once, and its bytes are released
    // right after: nothing may read them later.
    for (int i = 0; i < 300; ++i) {
        window::PlayResourceSound(101);
        window::PlayResourceSound(102);
        {
            std::vector<BYTE> bytes = LoadResData(i % 2 == 0 ? 101 : 102, "CUSTOM");
            sndPlaySoundA(bytes.data(), SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
        }
        if (i % 50 == 0) {
            QTest::qWait(30);
        }
    }
    window::ReleaseSoundData();
    QVERIFY(window::SoundData.empty());
}

QTEST_GUILESS_MAIN(SoundTest)
#include "tst_sound.moc"
