/*
 * Checks toggling a form's title bar, from the pixel arithmetic it rests on up to the finished
 * window. The first tests pin the system metrics, the twips conversion and the way a Win32 style
 * word maps to a Qt widget's frame and outer size. The toggle tests then show a TestForm with a
 * chosen style word and outer size, call ToggleTitleBar and compare style, sizes, position and
 * visibility. Expected sizes come from the metrics: 3 pixels of frame a side plus a 19-pixel
 * caption make an outer size 6 wider and 25 taller than the client area.
 */
#include "TestForm.h"

#include "platform/gui/WinUser.h"
#include "window/TitleBar.h"

#include <QTest>

namespace {

// Lies outside the WS_CAPTION bits. Rows that carry it both before and after a toggle show that
// the other style bits are left alone.
constexpr LONG WS_SYSMENU = 0x00080000;

// What the frame adds to the client size: 2 x 3 across and 2 x 3 + 19 down. WS_CAPTION is two
// bits, so the masked value is compared with the whole constant; WS_BORDER alone counts as no
// frame.
QSize frameOf(LONG style)
{
    return (style & WS_CAPTION) == WS_CAPTION ? QSize(6, 25) : QSize(0, 0);
}

// A shown form at (100, 80) with the style word and outer size given.
void prepare(TestForm& form, const QString& caption, LONG style, QSize outer)
{
    form.setWindowTitle(caption);
    // The style goes in before the size, because the style decides how much of the outer size is
    // frame: 623 x 420 leaves a 617 x 395 client area with WS_CAPTION, and the full 623 x 420 with
    // style 0.
    SetWindowLongA(&form, GWL_STYLE, style);
    SetWindowPos(&form, nullptr, 100, 80, outer.width(), outer.height(), SWP_NOZORDER);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, so column names
// and types there must match the QFETCH lines.
class TitleBarTest : public QObject {
    Q_OBJECT

private slots:
    void systemMetrics_data();
    void systemMetrics();
    void twipsToPixels_data();
    void twipsToPixels();
    void twipsPerPixelAt96Dpi();
    void styleWordAndOuterSize();
    void toggle_data();
    void toggle();
    void twoCallsRestore_data();
    void twoCallsRestore();
};

// These are the numbers that the expected sizes in toggle_data are worked out from; an index that
// is not known has to give 0.
void TitleBarTest::systemMetrics_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("pixels");
    QTest::newRow("SM_CXDLGFRAME") << SM_CXDLGFRAME << 3;
    QTest::newRow("SM_CYDLGFRAME") << SM_CYDLGFRAME << 3;
    QTest::newRow("SM_CYCAPTION") << SM_CYCAPTION << 19;
    QTest::newRow("SM_CYSMCAPTION") << SM_CYSMCAPTION << 15;
    QTest::newRow("SM_CXFRAME") << SM_CXFRAME << 4;
    QTest::newRow("SM_CYFRAME") << SM_CYFRAME << 4;
    QTest::newRow("unknown index") << 9999 << 0;
}

void TitleBarTest::systemMetrics()
{
    QFETCH(int, index);
    QFETCH(int, pixels);
    QCOMPARE(GetSystemMetrics(index), pixels);
}

void TitleBarTest::twipsToPixels_data()
{
    QTest::addColumn<float>("twips");
    QTest::addColumn<float>("perPixel");
    QTest::addColumn<int>("pixels");
    // Plain quotients round to the nearest pixel: 9350 / 15 = 623.33 gives 623. Exact halves go to
    // the even neighbour, so 622.5 falls to 622 while 623.5 rises to 624. The inputs of the half
    // rows are exact in a float, so the ties are real ones.
    QTest::newRow("designed width at 96 dpi") << 9350.0f << 15.0f << 623;
    QTest::newRow("designed height at 96 dpi") << 6300.0f << 15.0f << 420;
    QTest::newRow("622.5 to even below") << 9337.5f << 15.0f << 622;
    QTest::newRow("623.5 to even above") << 9352.5f << 15.0f << 624;
    QTest::newRow("0.5 to 0") << 7.5f << 15.0f << 0;
    QTest::newRow("1.5 to 2") << 22.5f << 15.0f << 2;
    QTest::newRow("-1.5 to -2") << -22.5f << 15.0f << -2;
    QTest::newRow("at 120 dpi") << 9350.0f << 12.0f << 779;
}

void TitleBarTest::twipsToPixels()
{
    QFETCH(float, twips);
    QFETCH(float, perPixel);
    QFETCH(int, pixels);
    QCOMPARE(window::TwipsToPixels(twips, perPixel), pixels);
}

// An inch is 1440 twips, so 96 dots per inch gives 1440 / 96 = 15.
void TitleBarTest::twipsPerPixelAt96Dpi()
{
    // The offscreen platform's screen has 96 logical dots per inch.
    QCOMPARE(platform::gui::TwipsPerPixelX(), 15.0f);
    QCOMPARE(platform::gui::TwipsPerPixelY(), 15.0f);
}

void TitleBarTest::styleWordAndOuterSize()
{
    QWidget framed;
    QWidget frameless(nullptr, Qt::FramelessWindowHint);
    // With no style word set yet, the answer follows the Qt window flags: caption bits for an
    // ordinary window, 0 for a frameless one. The other index tried and a null window also give 0.
    QCOMPARE(GetWindowLongA(&framed, GWL_STYLE), WS_CAPTION);
    QCOMPARE(GetWindowLongA(&frameless, GWL_STYLE), 0);
    QCOMPARE(GetWindowLongA(&framed, -20), 0);
    QCOMPARE(GetWindowLongA(nullptr, GWL_STYLE), 0);

    // With both caption bits the outer size holds the frame and title bar.
    SetWindowPos(&framed, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    // 300 - 6 by 200 - 25: the call takes an outer size, while QWidget::size() leaves the frame
    // out.
    QCOMPARE(framed.size(), QSize(294, 175));
    QCOMPARE(platform::gui::windowOuterSize(&framed), QSize(300, 200));

    // The call returns the previous style word. WS_BORDER is only one of the two caption bits, so
    // the window turns frameless; its client size stays, and the outer size drops to that same 294
    // x 175.
    QCOMPARE(SetWindowLongA(&framed, GWL_STYLE, WS_BORDER | WS_SYSMENU), WS_CAPTION);
    QCOMPARE(GetWindowLongA(&framed, GWL_STYLE), WS_BORDER | WS_SYSMENU);
    QVERIFY(framed.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(platform::gui::windowOuterSize(&framed), QSize(294, 175));
    // Without a frame, outer and client size are one, so the same request now gives the full 300 x
    // 200.
    SetWindowPos(&framed, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    QCOMPARE(framed.size(), QSize(300, 200));

    QCOMPARE(SetWindowLongA(&framed, GWL_STYLE, WS_CAPTION), WS_BORDER | WS_SYSMENU);
    QVERIFY(!framed.windowFlags().testFlag(Qt::FramelessWindowHint));

    // A window not yet placed is still left to the window manager to place.
    QWidget unplaced;
    SetWindowLongA(&unplaced, GWL_STYLE, 0);
    QVERIFY(unplaced.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Qt sets WA_Moved once a widget has been given a position, so a style change must not go
    // through a move that sets it.
    QVERIFY(!unplaced.testAttribute(Qt::WA_Moved));

    // A fixed-size window stays fixed, at its new size.
    QWidget fixed;
    fixed.setFixedSize(100, 100);
    // 206 - 6 by 125 - 25 is 200 x 100. Both size limits must move along, or the old fixed 100 x
    // 100 would hold the window back.
    SetWindowPos(&fixed, nullptr, 0, 0, 206, 125, SWP_NOMOVE | SWP_NOZORDER);
    QCOMPARE(fixed.minimumSize(), QSize(200, 100));
    QCOMPARE(fixed.maximumSize(), QSize(200, 100));
}

// A toggle flips both caption bits and changes the outer size by an amount that depends on the
// border style. Across it is twice the side term; down it is the same plus the caption height. The
// side term is 3 for styles 0, 1 and 4, 4 - 3 = 1 for the sizable styles 2 and 5, and 0 for style
// 3.
void TitleBarTest::toggle_data()
{
    QTest::addColumn<int>("borderStyle");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("controlBox");
    QTest::addColumn<bool>("allowBorderless");
    QTest::addColumn<LONG>("styleBefore");
    QTest::addColumn<LONG>("styleAfter");
    QTest::addColumn<QSize>("outerAfter"); // every form starts at 623 x 420 pixels

    const QString caption = QStringLiteral("Nuvik 1.00");
    // 9350 x 6300 twips at 96 dpi is 623 x 420; less 2 x 3 across and
    // 2 x 3 + 19 down gives a 617 x 395 window, the size of its client area.
    QTest::newRow("start-up: fixed single loses title bar and frame")
        << 1 << caption << true << false << (WS_CAPTION | WS_SYSMENU) << WS_SYSMENU
        << QSize(617, 395);
    QTest::newRow("none, borderless not allowed: unchanged")
        << 0 << caption << true << false << 0 << 0 << QSize(623, 420);
    QTest::newRow("none, borderless allowed: gains title bar and frame")
        << 0 << caption << true << true << 0 << WS_CAPTION << QSize(629, 445);
    QTest::newRow("none, allowed, empty caption and no control box: still gains them")
        << 0 << QString() << false << true << 0 << WS_CAPTION << QSize(629, 445);
    // Styles 1 to 5 stay as they are when the caption is empty and there is no control box,
    // whatever the allow flag says. Style 0 above is not held back by this.
    for (int style = 1; style <= 5; ++style) {
        for (const bool allow : {false, true}) {
            QTest::addRow("style %d, empty caption, no control box, allow %d: unchanged", style,
                          int{allow})
                << style << QString() << false << allow << WS_CAPTION << WS_CAPTION
                << QSize(623, 420);
        }
    }
    QTest::newRow("empty caption with control box: toggled")
        << 1 << QString() << true << false << WS_CAPTION << 0 << QSize(617, 395);
    QTest::newRow("caption without control box: toggled")
        << 1 << caption << false << false << WS_CAPTION << 0 << QSize(617, 395);
    // Across 623 - 2 = 621, down 420 - 2 - 19 = 399. The client area started at 617 x 395, so here
    // it grows by 4 each way instead of keeping its size.
    QTest::newRow("sizable: frame of 4 - 3 each side")
        << 2 << caption << true << false << WS_CAPTION << 0 << QSize(621, 399);
    QTest::newRow("fixed dialog: caption only")
        << 3 << caption << true << false << WS_CAPTION << 0 << QSize(623, 401);
    // The caption is 15 instead of 19 pixels: 420 - 6 - 15 = 399.
    QTest::newRow("fixed tool window: small caption")
        << 4 << caption << true << false << WS_CAPTION << 0 << QSize(617, 399);
    QTest::newRow("sizable tool window: small caption")
        << 5 << caption << true << false << WS_CAPTION << 0 << QSize(621, 403);
    QTest::newRow("fixed single without caption bits grows")
        << 1 << caption << true << false << 0 << WS_CAPTION << QSize(629, 445);
    // Flipping both bits turns WS_BORDER into WS_DLGFRAME, so the window is frameless before and
    // after, yet its size still shrinks by 6 x 25.
    QTest::newRow("one caption bit set: the other is set, and it shrinks")
        << 1 << caption << true << false << WS_BORDER << WS_DLGFRAME << QSize(617, 395);
    QTest::newRow("border style out of range: unchanged")
        << 6 << caption << true << true << WS_CAPTION << WS_CAPTION << QSize(623, 420);
}

void TitleBarTest::toggle()
{
    QFETCH(int, borderStyle);
    QFETCH(QString, caption);
    QFETCH(bool, controlBox);
    QFETCH(bool, allowBorderless);
    QFETCH(LONG, styleBefore);
    QFETCH(LONG, styleAfter);
    QFETCH(QSize, outerAfter);

    TestForm form(static_cast<std::int16_t>(borderStyle), controlBox);
    prepare(form, caption, styleBefore, QSize(623, 420));
    // Read back after showing, so the check is that the toggle does not move the form, wherever
    // the platform put it.
    const QPoint topLeft = form.pos();

    window::ToggleTitleBar(form, allowBorderless);

    QCOMPARE(GetWindowLongA(&form, GWL_STYLE), styleAfter);
    QCOMPARE(platform::gui::windowOuterSize(&form), outerAfter);
    QCOMPARE(form.size(), outerAfter - frameOf(styleAfter));
    QCOMPARE(form.windowFlags().testFlag(Qt::FramelessWindowHint),
             (styleAfter & WS_CAPTION) != WS_CAPTION);
    QCOMPARE(form.pos(), topLeft);
    // Qt hides a widget when its window flags change, so the toggle has to show the form again.
    QVERIFY(form.isVisible());
    QCOMPARE(int{form.BorderStyle()}, borderStyle);
}

void TitleBarTest::twoCallsRestore_data()
{
    QTest::addColumn<int>("borderStyle");
    QTest::addColumn<bool>("allowBorderless");
    QTest::addColumn<LONG>("style");
    // These styles toggle without the allow flag; style 0 needs it, or neither call would do
    // anything.
    for (int style = 1; style <= 5; ++style) {
        QTest::addRow("border style %d", style) << style << false << (WS_CAPTION | WS_SYSMENU);
    }
    QTest::newRow("border style 0, borderless allowed") << 0 << true << LONG{0};
}

void TitleBarTest::twoCallsRestore()
{
    QFETCH(int, borderStyle);
    QFETCH(bool, allowBorderless);
    QFETCH(LONG, style);

    TestForm form(static_cast<std::int16_t>(borderStyle), true);
    prepare(form, QStringLiteral("Nuvik 1.00"), style, QSize(623, 420));
    const QSize client = form.size();
    const QPoint topLeft = form.pos();

    window::ToggleTitleBar(form, allowBorderless);
    // Without this check, two calls that did nothing would pass as a restore.
    QVERIFY(GetWindowLongA(&form, GWL_STYLE) != style);
    window::ToggleTitleBar(form, allowBorderless);

    QCOMPARE(GetWindowLongA(&form, GWL_STYLE), style);
    // The second call must undo exactly what the first one did: a sizable form goes from 623 x 420
    // to 621 x 399 and back.
    QCOMPARE(platform::gui::windowOuterSize(&form), QSize(623, 420));
    QCOMPARE(form.size(), client);
    QCOMPARE(form.pos(), topLeft);
}

QTEST_MAIN(TitleBarTest)
#include "tst_titlebar.moc"
