/*
 * Checks the pictures, sounds, icon and version values built into the program against numbers
 * fixed here. Raw bytes come from Qt resource paths, or from LoadResData for the sounds. Small
 * readers pick header fields out of those bytes, and the same bytes are then decoded, by QImage or
 * parseWave, to check the content. The tests share no state and load their own copies, so they can
 * run alone or in another order. Replacing a resource means updating the expected sizes, offsets
 * and pixels along with it.
 */
#include "platform/Application.h"
#include "platform/gui/Resources.h"
#include "platform/gui/WaveImage.h"
#include "resources/VersionInfo.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Low byte first. The at() calls throw when the field runs past the end, so a short file can't
// yield a made-up value.
std::uint32_t le16(const std::vector<BYTE>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b.at(at) | (b.at(at + 1) << 8));
}

// The upper half is shifted as an unsigned 32-bit value, so a set top bit is harmless. Bytes 6A 02
// 00 00 give 0x026A, which is 618.
std::uint32_t le32(const std::vector<BYTE>& b, std::size_t at)
{
    return le16(b, at) | (le16(b, at + 2) << 16);
}

// Copies exactly four bytes, zeros included. There is no bounds check here, so callers must have
// checked the size first.
QByteArray tag(const std::vector<BYTE>& b, std::size_t at)
{
    return QByteArray(reinterpret_cast<const char*>(b.data() + at), 4);
}

// A file that can't be opened gives an empty vector, which the size checks in checkBmpHeader and
// icon() then turn into a failure.
std::vector<BYTE> resourceFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

// The format is detected from the content. Undecodable bytes give a null image of size 0 x 0, so
// the size comparisons catch them.
QImage image(const std::vector<BYTE>& bytes)
{
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
}

// Header fields of a BMP file: width, height, bits per pixel, compression.
void checkBmpHeader(const std::vector<BYTE>& bmp, int width, int height)
{
    // The file header takes 14 bytes and the info header 40, so pixels can't begin before byte 54.
    // A failed check returns from this helper only; the calling test is marked as failed but
    // carries on.
    QVERIFY(bmp.size() > 54);
    QCOMPARE(tag(bmp, 0).left(2), QByteArray("BM"));
    QCOMPARE(le32(bmp, 2), static_cast<std::uint32_t>(bmp.size()));
    QCOMPARE(le32(bmp, 14), 40u);
    QCOMPARE(le32(bmp, 18), static_cast<std::uint32_t>(width));
    // A positive height means the rows are stored bottom-up. A top-down file has a negative
    // height, which reads here as a huge unsigned number and fails.
    QCOMPARE(le32(bmp, 22), static_cast<std::uint32_t>(height));
    QCOMPARE(le16(bmp, 28), 24u);
    QCOMPARE(le32(bmp, 30), 0u);
    // BMP rows are padded to a multiple of four bytes: 618 pixels take 1,854 bytes and are stored
    // as 1,856, while 20 pixels take 60 and need no padding.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // The pixel data must end exactly where the file does, with nothing after it.
    QCOMPARE(bmp.size(), le32(bmp, 10) + stride * static_cast<std::size_t>(height));
}

// qRgb sets alpha to 255, as QImage::pixel does for an opaque image, so the values can be compared
// directly.
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kLilac = qRgb(206, 156, 206);
constexpr QRgb kBlue = qRgb(100, 109, 204);
constexpr QRgb kMauve = qRgb(148, 99, 148);

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending.
class ResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void backgroundColours();
    void backgroundPixels_data();
    void backgroundPixels();
    void backgroundBlackAreas_data();
    void backgroundBlackAreas();
    void endCap();
    void waveLayout_data();
    void waveLayout();
    void hoverIsAShortHighBlip();
    void icon();
    void versionBlock();
};

void ResourcesTest::backgroundColours()
{
    const auto bmp = resourceFile(":/BITMAP/background");
    checkBmpHeader(bmp, 618, 397);
    const QImage img = image(bmp);
    QCOMPARE(img.size(), QSize(618, 397));
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            colours.insert(img.pixel(x, y));
        }
    }
    // Equality works both ways: a stray shade from smoothing or lossy conversion fails, and so
    // does a palette colour that no longer appears.
    QCOMPARE(colours, (QSet<QRgb>{kBlack, kLilac, kBlue, kMauve}));
}

void ResourcesTest::backgroundPixels_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("colour");

    // Many points sit in pairs on both sides of an edge, so a shift of one pixel shows up: x 105
    // is black and 106 lilac, y 44 is mauve and 45 black.
    QTest::newRow("left bar, lilac top part") << QPoint(106, 200) << kLilac;
    QTest::newRow("right bar, lilac top part") << QPoint(185, 288) << kLilac;
    QTest::newRow("bars' gap below the lilac") << QPoint(120, 290) << kBlack;
    QTest::newRow("left bar, blue") << QPoint(120, 292) << kBlue;
    QTest::newRow("right bar, blue") << QPoint(170, 324) << kBlue;
    QTest::newRow("left bar, second lilac") << QPoint(141, 340) << kLilac;
    QTest::newRow("right bar, mauve") << QPoint(150, 363) << kMauve;
    QTest::newRow("between the bars") << QPoint(145, 200) << kBlack;
    QTest::newRow("left of the left bar") << QPoint(105, 200) << kBlack;
    QTest::newRow("right of the right bar") << QPoint(186, 200) << kBlack;
    QTest::newRow("top bar, left mauve block") << QPoint(30, 20) << kMauve;
    QTest::newRow("top bar, left blue block") << QPoint(70, 20) << kBlue;
    QTest::newRow("top bar, right lilac block") << QPoint(250, 2) << kLilac;
    QTest::newRow("top bar, right mauve block") << QPoint(380, 44) << kMauve;
    QTest::newRow("top bar, right blue block") << QPoint(470, 20) << kBlue;
    QTest::newRow("top bar, last lilac block") << QPoint(560, 20) << kLilac;
    QTest::newRow("above the top bar") << QPoint(250, 1) << kBlack;
    QTest::newRow("below the top bar") << QPoint(250, 45) << kBlack;
    QTest::newRow("bottom bar") << QPoint(300, 383) << kMauve;
    QTest::newRow("bottom bar, last row") << QPoint(300, 392) << kMauve;
    QTest::newRow("below the bottom bar") << QPoint(300, 393) << kBlack;
    QTest::newRow("blue line") << QPoint(400, 320) << kBlue;
    QTest::newRow("blue line, end") << QPoint(588, 324) << kBlue;
    QTest::newRow("past the blue line") << QPoint(589, 322) << kBlack;
    QTest::newRow("between the lines") << QPoint(400, 326) << kBlack;
    QTest::newRow("lilac line") << QPoint(400, 328) << kLilac;
    QTest::newRow("lilac line, end") << QPoint(588, 331) << kLilac;
    QTest::newRow("below the lilac line") << QPoint(400, 332) << kBlack;
}

void ResourcesTest::backgroundPixels()
{
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    const QImage img = image(resourceFile(":/BITMAP/background"));
    // QColor built from a QRgb ignores alpha, so only red, green and blue count.
    QCOMPARE(QColor(img.pixel(at)), QColor(colour));
}

void ResourcesTest::backgroundBlackAreas_data()
{
    QTest::addColumn<QRect>("area");
    // Built from two corner points, a QRect includes both, so this one is 432 x 275. The rows
    // below that give x, y, width and height end one earlier: 8 + 97 covers columns 8 to 104.
    QTest::newRow("black field") << QRect(QPoint(186, 45), QPoint(617, 319));
    QTest::newRow("panels") << QRect(QPoint(192, 56), QPoint(608, 312));
    QTest::newRow("strip of the LIST and DEL buttons") << QRect(8, 56, 97, 60);
    QTest::newRow("EXIT button") << QRect(8, 344, 97, 28);
}

void ResourcesTest::backgroundBlackAreas()
{
    QFETCH(QRect, area);
    const QImage img = image(resourceFile(":/BITMAP/background"));
    // bottom() and right() are the last row and column inside the area, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (img.pixel(x, y) != kBlack) {
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is not black").arg(x).arg(y)));
            }
        }
    }
}

void ResourcesTest::endCap()
{
    const auto bmp = resourceFile(":/BITMAP/endcap");
    checkBmpHeader(bmp, 20, 28);
    const QImage img = image(bmp);
    QCOMPARE(img.size(), QSize(20, 28));
    // First coloured column of each row, top to bottom.
    const int firstColumn[28] = {12, 8, 6, 5, 4, 3, 2, 2, 1, 1, 0, 0, 0, 0,
                                 0,  0, 0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 8, 11};
    for (int y = 0; y < 28; ++y) {
        for (int x = 0; x < 20; ++x) {
            const QRgb expected = x >= firstColumn[y] ? kMauve : kBlack;
            if (img.pixel(x, y) != expected) {
                QFAIL(qPrintable(QStringLiteral("end cap pixel (%1, %2)").arg(x).arg(y)));
            }
        }
    }
}

void ResourcesTest::waveLayout_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("resourceSize");
    QTest::addColumn<int>("fmtSize");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("factOffset"); // 0: no "fact" chunk
    QTest::addColumn<int>("dataOffset");
    QTest::addColumn<int>("dataSize");

    // RIFF 12 + "fmt " 8 + 18 + "data" 8 + 1,006 = 1,052.
    QTest::newRow("hover 101") << 101 << 1052 << 18 << 8 << 0 << 38 << 1006;
    // RIFF 12 + "fmt " 8 + 16 + "fact" 8 + 4 + "data" 8 + 31,426 = 31,482, then 2 zero bytes.
    QTest::newRow("click 102") << 102 << 31484 << 16 << 16 << 36 << 48 << 31426;
}

void ResourcesTest::waveLayout()
{
    QFETCH(int, id);
    QFETCH(int, resourceSize);
    QFETCH(int, fmtSize);
    QFETCH(int, bits);
    QFETCH(int, factOffset);
    QFETCH(int, dataOffset);
    QFETCH(int, dataSize);

    const auto wav = LoadResData(id, "CUSTOM");
    // This must come first: tag() and the indexing of the tail below rely on the size being right.
    QCOMPARE(static_cast<int>(wav.size()), resourceSize);
    const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
    const auto at = [](int v) { return static_cast<std::size_t>(v); };
    const int riffEnd = dataOffset + 8 + dataSize;
    QCOMPARE(tag(wav, 0), QByteArray("RIFF"));
    // The RIFF size leaves out its own tag and size field: 1,052 - 8 = 1,044 for the hover sound.
    QCOMPARE(le32(wav, 4), u(riffEnd - 8));
    QCOMPARE(tag(wav, 8), QByteArray("WAVE"));
    QCOMPARE(tag(wav, 12), QByteArray("fmt "));
    QCOMPARE(le32(wav, 16), u(fmtSize));
    QCOMPARE(le16(wav, 20), 1u);     // PCM
    QCOMPARE(le16(wav, 22), 1u);     // mono
    QCOMPARE(le32(wav, 24), 11025u); // samples per second
    // Bytes per second: 11,025 at 8 bits, 22,050 at 16.
    QCOMPARE(le32(wav, 28), u(11025 * bits / 8));
    QCOMPARE(le16(wav, 32), u(bits / 8));
    QCOMPARE(le16(wav, 34), u(bits));
    if (fmtSize == 18) {
        QCOMPARE(le16(wav, 36), 0u); // no extra format bytes
    }
    if (factOffset != 0) {
        QCOMPARE(tag(wav, at(factOffset)), QByteArray("fact"));
        QCOMPARE(le32(wav, at(factOffset + 4)), 4u);
        // The fact chunk counts samples, not bytes: 31,426 * 8 / 16 = 15,713.
        QCOMPARE(le32(wav, at(factOffset + 8)), u(dataSize * 8 / bits));
    }
    QCOMPARE(tag(wav, at(dataOffset)), QByteArray("data"));
    QCOMPARE(le32(wav, at(dataOffset + 4)), u(dataSize));
    // Padding after the RIFF data must be zero. For the hover sound the loop doesn't run, as its
    // data ends with the resource.
    for (int i = riffEnd; i < resourceSize; ++i) {
        QCOMPARE(int{wav[at(i)]}, 0);
    }

    const auto wave = platform::gui::parseWave(wav);
    QVERIFY(wave.has_value());
    // The size is in bytes for 16-bit sound too, and leaves out the padding.
    QCOMPARE(static_cast<int>(wave->samples.size()), dataSize);
}

void ResourcesTest::hoverIsAShortHighBlip()
{
    const auto wav = LoadResData(101, "CUSTOM");
    const auto wave = platform::gui::parseWave(wav);
    QVERIFY(wave.has_value());
    // Count sign changes around the 8-bit midpoint: over 1 kHz means well
    // over 180 changes in 1,006 samples at 11,025 per second.
    int changes = 0;
    int peak = 0;
    for (std::size_t i = 1; i < wave->samples.size(); ++i) {
        // 8-bit WAVE samples are unsigned with silence at 128, so subtracting it gives a signed
        // level.
        const int a = wave->samples[i - 1] - 128;
        const int b = wave->samples[i] - 128;
        changes += (a < 0) != (b < 0) ? 1 : 0;
        peak = std::max(peak, std::abs(b));
    }
    // A tone crosses the midpoint twice per cycle, so 1 kHz gives 2 * 1,000 * 1,006 / 11,025,
    // about 182 changes.
    QVERIFY2(changes > 180, qPrintable(QString::number(changes)));
    // The level can reach 128 at most; this rules out a nearly silent sound.
    QVERIFY(peak > 40);
}

void ResourcesTest::icon()
{
    const auto ico = resourceFile(":/ICON/1");
    // The 6-byte header and one 16-byte directory entry make 22 bytes, so the fields up to offset
    // 21 can be read.
    QVERIFY(ico.size() > 22);
    QCOMPARE(le16(ico, 0), 0u); // reserved
    QCOMPARE(le16(ico, 2), 1u); // icon
    QCOMPARE(le16(ico, 4), 1u); // one image
    QCOMPARE(int{ico[6]}, 32);
    QCOMPARE(int{ico[7]}, 32);
    QCOMPARE(int{ico[8]}, 16); // colours
    QCOMPARE(le16(ico, 12), 4u); // bits per pixel
    const std::size_t offset = le32(ico, 18);
    // The single image must run to the end of the file.
    QCOMPARE(offset + le32(ico, 14), ico.size());
    // The image starts with a 40-byte bitmap header rather than a PNG signature, and its bit depth
    // must agree with the directory entry.
    QCOMPARE(le32(ico, offset), 40u);
    QCOMPARE(le16(ico, offset + 14), 4u);

    const QImage img = image(ico);
    QCOMPARE(img.size(), QSize(32, 32));
}

void ResourcesTest::versionBlock()
{
    const auto app = platform::appVersion();
    // The version block and appVersion() are separate sources that must agree. The build number is
    // checked only against the fixed list below.
    QCOMPARE(int{resources::kVersionMajor}, app.major);
    QCOMPARE(int{resources::kVersionMinor}, app.minor);
    QCOMPARE(int{resources::kVersionRevision}, app.revision);
    QCOMPARE((QList<int>{resources::kVersionMajor, resources::kVersionMinor,
                         resources::kVersionRevision, resources::kVersionBuild}),
             (QList<int>{1, 0, 0, 0}));
    QCOMPARE(resources::kFileType, 1u);
    QCOMPARE(resources::kFileOs, 4u);
    QCOMPARE(int{resources::kVersionLanguage}, 0x0411);
    QCOMPARE(int{resources::kVersionCodePage}, 1200);
    QCOMPARE(QByteArray(resources::kProductName), QByteArray("Nuvik"));
    // The version texts are compared apart from the numbers, so a new version means changing both
    // here.
    QCOMPARE(QByteArray(resources::kFileVersion), QByteArray("1.00"));
    QCOMPARE(QByteArray(resources::kProductVersion), QByteArray("1.00"));
    QCOMPARE(QByteArray(resources::kInternalName), QByteArray("Nuvik"));
    QCOMPARE(QByteArray(resources::kOriginalFilename), QByteArray("Nuvik.exe"));
    QVERIFY(!QByteArray(resources::kCompanyName).isEmpty());
}

// QImage needs no window system, so a plain QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(ResourcesTest)
#include "tst_resources.moc"
