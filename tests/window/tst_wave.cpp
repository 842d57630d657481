/*
 * Builds RIFF WAVE images byte by byte, sound and damaged ones, and checks which of them parseWave
 * accepts and what it reports. Small writers put little-endian numbers and tags into a byte
 * vector; chunk() wraps a body with tag and size, and riff() joins chunks under the outer header.
 * The refused images are mostly a good image with one thing spoilt, so a failing row points at the
 * check concerned. A last test covers riffImageSize, which works from the header alone.
 */
#include "platform/gui/WaveImage.h"

#include <QTest>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
// Lets Bytes be a test data column. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Appends n bytes; written with resize and memcpy, which GCC 12's overflow
// warning does not misread as it does small vector inserts.
void append(Bytes& out, const void* bytes, std::size_t n)
{
    const std::size_t at = out.size();
    out.resize(at + n);
    // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (n != 0) {
        std::memcpy(out.data() + at, bytes, n);
    }
}

// Low byte first, as RIFF stores numbers: 11025 is 0x2B11 and is written as 11 2B. Bits above the
// low 16 are dropped.
void put16(Bytes& out, std::uint32_t v)
{
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v & 0xFF),
                               static_cast<std::uint8_t>((v >> 8) & 0xFF)};
    append(out, b, 2);
}

void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Writes exactly four characters without the terminator, so short tags need their trailing space,
// as in "fmt ".
void putTag(Bytes& out, const char* tag)
{
    append(out, tag, 4);
}

// The size field holds the body length without the pad byte: an 11-byte body is stored with size
// 11 but takes 8 + 12 = 20 bytes. With pad false an odd body ends the chunk unpadded.
Bytes chunk(const char* tag, const Bytes& body, bool pad = true)
{
    Bytes out;
    putTag(out, tag);
    put32(out, static_cast<std::uint32_t>(body.size()));
    append(out, body.data(), body.size());
    if (pad && body.size() % 2 != 0) {
        out.resize(out.size() + 1);
    }
    return out;
}

// The 16-byte format body. Bytes per second are derived from the block size, as in 11025 x 4 =
// 44100 for 16-bit stereo; the other fields are written as given, so rows can make them disagree.
Bytes fmtBody(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
              std::uint32_t blockAlign)
{
    Bytes out;
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * blockAlign);
    put16(out, blockAlign);
    put16(out, bits);
    return out;
}

Bytes pcmFmt(std::uint32_t channels = 1, std::uint32_t bits = 8)
{
    return chunk("fmt ", fmtBody(1, channels, 11025, bits, channels * bits / 8));
}

// The values only need to vary; the tests compare the number of sample bytes and where they lie,
// not their contents.
Bytes samples(std::size_t n)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return out;
}

// A RIFF WAVE image of the given chunks; riffLengthDelta changes the RIFF
// length field from its true value.
Bytes riff(const std::vector<Bytes>& chunks, std::int64_t riffLengthDelta = 0)
{
    Bytes body;
    putTag(body, "WAVE");
    for (const auto& c : chunks) {
        append(body, c.data(), c.size());
    }
    Bytes out;
    putTag(out, "RIFF");
    // The length counts "WAVE" and the chunks but not its own 8-byte header: 4 + 24 + 18 = 46 for
    // an image of 54 bytes with ten samples. The sum is signed so that a negative delta works.
    put32(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(body.size()) + riffLengthDelta));
    append(out, body.data(), body.size());
    return out;
}

} // namespace

class WaveImageTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void riffImageSize();
};

void WaveImageTest::parse_data()
{
    QTest::addColumn<Bytes>("image");
    QTest::addColumn<bool>("playable");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("sampleBytes");

    const Bytes data10 = chunk("data", samples(10));
    Bytes fmt18 = fmtBody(1, 1, 11025, 8, 1);
    // A zero extension size after the 16 bytes makes the 18-byte form of the chunk.
    put16(fmt18, 0);

    QTest::newRow("8-bit mono") << riff({pcmFmt(), data10}) << true << 1 << 8 << 10;
    QTest::newRow("format chunk of 18 bytes")
        << riff({chunk("fmt ", fmt18), data10}) << true << 1 << 8 << 10;
    // Blocks are 2 x 2 = 4 bytes, so 11 bytes hold two whole blocks, and 8 bytes remain.
    QTest::newRow("16-bit stereo, partial block dropped")
        << riff({pcmFmt(2, 16), chunk("data", samples(11))}) << true << 2 << 16 << 8;
    // The 3-byte LIST body is padded to 4. A parser that missed the pad byte would look for the
    // data chunk one byte too early.
    QTest::newRow("fact and unknown chunks skipped")
        << riff({pcmFmt(), chunk("fact", samples(4)), chunk("LIST", samples(3)), data10}) << true
        << 1 << 8 << 10;
    QTest::newRow("data before fmt")
        << riff({data10, pcmFmt()}) << true << 1 << 8 << 10;
    QTest::newRow("odd data chunk without pad at the end")
        << riff({pcmFmt(), chunk("data", samples(9), false)}) << true << 1 << 8 << 9;
    QTest::newRow("empty data") << riff({pcmFmt(), chunk("data", {})}) << true << 1 << 8 << 0;
    Bytes trailing = riff({pcmFmt(), data10});
    trailing.resize(trailing.size() + 2);
    QTest::newRow("bytes after the RIFF image ignored") << trailing << true << 1 << 8 << 10;
    // The declared length is 42 instead of 46, so the data chunk runs 4 bytes past the declared
    // end. It is refused although the bytes are there.
    QTest::newRow("RIFF length shorter than the chunks")
        << riff({pcmFmt(), data10}, -4) << false << 0 << 0 << 0;

    QTest::newRow("empty") << Bytes{} << false << 0 << 0 << 0;
    Bytes headerOnly = riff({});
    headerOnly.pop_back();
    QTest::newRow("header only") << headerOnly << false << 0 << 0 << 0;
    QTest::newRow("no chunks") << riff({}) << false << 0 << 0 << 0;
    Bytes notWave = riff({pcmFmt(), data10});
    // Offset 8 is the W of "WAVE", after the RIFF tag and the length.
    notWave[8] = 'A';
    QTest::newRow("not WAVE") << notWave << false << 0 << 0 << 0;
    Bytes notRiff = riff({pcmFmt(), data10});
    notRiff[0] = 'X';
    QTest::newRow("not RIFF") << notRiff << false << 0 << 0 << 0;
    QTest::newRow("RIFF length beyond the image")
        << riff({pcmFmt(), data10}, 2) << false << 0 << 0 << 0;
    Bytes hugeRiff = riff({pcmFmt(), data10});
    // Bytes 4 to 7 are the RIFF length. Adding the 8 header bytes in 32 bits would wrap to 7 and
    // look like a small image.
    for (std::size_t i = 4; i < 8; ++i) {
        hugeRiff[i] = 0xFF;
    }
    QTest::newRow("RIFF length 0xFFFFFFFF") << hugeRiff << false << 0 << 0 << 0;
    QTest::newRow("RIFF length below 4") << riff({}, -2) << false << 0 << 0 << 0;
    Bytes overrun = riff({pcmFmt(), data10});
    // The data chunk takes the last 18 bytes: tag, size, ten samples. Its size starts 14 from the
    // end and now claims 255 bytes.
    overrun[overrun.size() - 14] = 0xFF; // data size low byte
    QTest::newRow("data chunk past the end") << overrun << false << 0 << 0 << 0;
    Bytes hugeChunk = riff({pcmFmt(), data10});
    for (std::size_t i = 0; i < 4; ++i) {
        // Offset 16 is 12 bytes of RIFF header plus the chunk tag. The end of such a chunk must
        // not be computed in a way that wraps.
        hugeChunk[16 + i] = 0xFF; // fmt size 0xFFFFFFFF
    }
    QTest::newRow("chunk size 0xFFFFFFFF") << hugeChunk << false << 0 << 0 << 0;
    QTest::newRow("no data chunk") << riff({pcmFmt()}) << false << 0 << 0 << 0;
    QTest::newRow("no fmt chunk") << riff({data10}) << false << 0 << 0 << 0;
    QTest::newRow("fmt too short")
        << riff({chunk("fmt ", Bytes(14)), data10}) << false << 0 << 0 << 0;
    QTest::newRow("compressed format")
        << riff({chunk("fmt ", fmtBody(2, 1, 11025, 4, 256)), data10}) << false << 0 << 0 << 0;
    // Here and in the next row the block size agrees with channels and bits, so the refusal is due
    // to the sample width or the channel count itself.
    QTest::newRow("24 bits")
        << riff({chunk("fmt ", fmtBody(1, 1, 11025, 24, 3)), data10}) << false << 0 << 0 << 0;
    QTest::newRow("three channels")
        << riff({chunk("fmt ", fmtBody(1, 3, 11025, 8, 3)), data10}) << false << 0 << 0 << 0;
    QTest::newRow("block align not channels times bytes")
        << riff({chunk("fmt ", fmtBody(1, 1, 11025, 16, 1)), data10}) << false << 0 << 0 << 0;
    QTest::newRow("zero rate")
        << riff({chunk("fmt ", fmtBody(1, 1, 0, 8, 1)), data10}) << false << 0 << 0 << 0;
    QTest::newRow("rate too high")
        << riff({chunk("fmt ", fmtBody(1, 1, 4000000, 8, 1)), data10}) << false << 0 << 0 << 0;
}

void WaveImageTest::parse()
{
    QFETCH(Bytes, image);
    QFETCH(bool, playable);

    const auto wave = platform::gui::parseWave(image);
    QCOMPARE(wave.has_value(), playable);
    // Refused images have nothing more to compare; the zeros in their rows are placeholders.
    if (!wave) {
        return;
    }
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, sampleBytes);
    QCOMPARE(int{wave->channels}, channels);
    QCOMPARE(int{wave->bitsPerSample}, bits);
    QCOMPARE(wave->samplesPerSec, 11025u);
    QCOMPARE(static_cast<int>(wave->samples.size()), sampleBytes);
    // The samples are a view into the image and not a copy, so the image has to outlive the parsed
    // result.
    QVERIFY(wave->samples.data() >= image.data()
            && wave->samples.data() + wave->samples.size() <= image.data() + image.size());
}

void WaveImageTest::riffImageSize()
{
    const Bytes image = riff({pcmFmt(), chunk("data", samples(10))});
    QCOMPARE(platform::gui::riffImageSize(image.data()), image.size());
    // Only eight bytes are supplied here and below, so the function may read no further than tag
    // and length. A wrong tag gives 0.
    const std::uint8_t notRiff[8] = {'R', 'I', 'F', 'X', 1, 0, 0, 0};
    QCOMPARE(platform::gui::riffImageSize(notRiff), std::size_t{0});
    const std::uint8_t largest[8] = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF};
    // The result, 4294967303, does not fit in 32 bits, so the sum has to be made in a wider type.
    QCOMPARE(platform::gui::riffImageSize(largest), std::size_t{0xFFFFFFFFu} + 8);
}

// No application object is needed, as the code under test works on plain bytes.
QTEST_APPLESS_MAIN(WaveImageTest)
#include "tst_wave.moc"
