// Where the window opens, on a real X server (Xvfb, one screen of 1280 x 800
// pixels, no window manager), and the rule behind it.
#include "catalogue/NameList.h"
#include "platform/gui/WindowPlace.h"
#include "platform/gui/WinUser.h"
#include "tests/support/TestFiles.h"
#include "window/Form1.h"
#include "window/Sound.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

using window::Form1;

namespace {

// The window's top-left on the root window as the X server has it, asked on
// a connection of the test's own.
QPoint serverOrigin(const QWidget& widget)
{
    // Passing null takes the display from the environment. The connection is non-null even when
    // connecting fails, so the error check decides, and it is disconnected either way. On failure
    // the result stays (-1, -1), which matches no place expected in these tests.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    QPoint origin(-1, -1);
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const auto window = static_cast<xcb_window_t>(widget.winId());
        // Translating the window's own (0, 0) to root coordinates counts every parent in between,
        // so the answer stays right when the window lies in a frame that has moved. The reply is
        // allocated by xcb and must be freed here.
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, screen->root, 0, 0), nullptr);
        if (reply != nullptr) {
            origin = QPoint(reply->dst_x, reply->dst_y);
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return origin;
}

// Waits until Qt has read and handled every event the server sent it so far.
void syncWithQt()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    // The focus itself is of no interest. The server handles a connection's requests in order, so
    // once this reply is in, the events it sent earlier have arrived too and processEvents can
    // deliver them.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

void moveTo(xcb_connection_t* connection, xcb_window_t window, QPoint place)
{
    // The values must follow the order of the mask bits, x before y. A negative coordinate
    // survives the cast, as the server reads the bits as signed.
    const uint32_t values[] = {static_cast<uint32_t>(place.x()), static_cast<uint32_t>(place.y())};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    // The configure request is only queued so far. Waiting for a reply flushes it and returns
    // after the server has carried it out.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

// The rule is tested first on its own with made-up screens, then through a real start-up, then
// through a shut-down after a move.
class PlaceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // The name table is global and would otherwise carry over from one row to the next.
    void init() { catalogue::NameList.fill({}); }
    void cleanup() { window::ReleaseSoundData(); }

    void reachablePlace_data();
    void reachablePlace();
    void startUpPlace_data();
    void startUpPlace();
    void shutDownStoresServerPlace_data();
    void shutDownStoresServerPlace();
};

void PlaceTest::initTestCase()
{
    // The expected numbers below rest on these three: the largest x that shows the whole window is
    // 1280 - 617 = 663, the largest y is 800 - 395 = 405, and a stored 1500 twips is 100 pixels.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 800));
    QCOMPARE(platform::gui::TwipsPerPixelX(), 15.0f);
}

void PlaceTest::reachablePlace_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("expected");

    const QList<QRect> one{{0, 0, 1280, 800}};
    // A wide monitor, and a smaller one to its left whose top is lower.
    const QList<QRect> two{{0, 0, 1920, 1080}, {-1280, 200, 1280, 720}};
    // The window is 617 x 395 pixels.
    QTest::newRow("wholly on the screen") << QPoint(100, 50) << one << QPoint(100, 50);
    QTest::newRow("partly off to the left, enough shown") << QPoint(-300, 50) << one << QPoint(-300, 50);
    QTest::newRow("partly off at the bottom right") << QPoint(1000, 700) << one << QPoint(1000, 700);
    // 1280 - 1240 and 800 - 760 both leave exactly 40 pixels, the least that counts as enough.
    QTest::newRow("40 pixels shown: enough") << QPoint(1240, 760) << one << QPoint(1240, 760);
    // Only x is out of range for a window shown whole, so it becomes 663 while y stays 100.
    QTest::newRow("39 pixels wide: moved on") << QPoint(1241, 100) << one << QPoint(663, 100);
    // 617 - 500 = 117 pixels show across but only 395 - 356 = 39 down. One short side is enough to
    // move the window, and then both coordinates are brought in.
    QTest::newRow("39 pixels high: moved on") << QPoint(-500, -356) << one << QPoint(0, 0);
    QTest::newRow("off to the right") << QPoint(2000, 50) << one << QPoint(663, 50);
    QTest::newRow("past 32767") << QPoint(40000, 100) << one << QPoint(663, 100);
    QTest::newRow("far up and left") << QPoint(-40000, -5000) << one << QPoint(0, 0);
    QTest::newRow("below") << QPoint(300, 5000) << one << QPoint(300, 405);
    QTest::newRow("on the left monitor") << QPoint(-1000, 300) << two << QPoint(-1000, 300);
    // The window would end at y = -250 + 395 = 145, above that monitor's top at 200, and at x =
    // -383, left of the wide one. It moves straight down and keeps its x.
    QTest::newRow("the gap above the left monitor: that monitor")
        << QPoint(-1000, -250) << two << QPoint(-1000, 200);
    // On the wide monitor the largest x is 1920 - 617 = 1303.
    QTest::newRow("a monitor gone to the right: the nearest one")
        << QPoint(2500, 400) << two << QPoint(1303, 400);
    QTest::newRow("a monitor gone to the left") << QPoint(-3000, 500) << two << QPoint(-1280, 500);
    // 320 - 617 is negative, so no place shows the window whole and the top-left corner wins.
    QTest::newRow("a screen smaller than the window: its top-left")
        << QPoint(900, 900) << QList<QRect>{{0, 0, 320, 240}} << QPoint(0, 0);
    QTest::newRow("no screen: as stored") << QPoint(40000, 100) << QList<QRect>{} << QPoint(40000, 100);
}

void PlaceTest::reachablePlace()
{
    QFETCH(QPoint, place);
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, expected);
    QCOMPARE(platform::gui::reachablePlace(place, QSize(617, 395), screens), expected);
}

void PlaceTest::startUpPlace_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QPoint>("place"); // pixels, 15 twips each

    QTest::newRow("on the screen") << QByteArray("[Locate]\r\nx=1500\r\ny=750\r\n") << QPoint(100, 50);
    QTest::newRow("negative, enough shown") << QByteArray("[Locate]\r\nx=-4500\r\ny=750\r\n") << QPoint(-300, 50);
    QTest::newRow("off the screen to the right")
        << QByteArray("[Locate]\r\nx=30000\r\ny=1500\r\n") << QPoint(663, 100);
    // 600000 / 15 = 40000 pixels, more than a signed 16-bit coordinate holds.
    QTest::newRow("past 32767 pixels") << QByteArray("[Locate]\r\nx=600000\r\ny=1500\r\n") << QPoint(663, 100);
    QTest::newRow("past 32767 pixels down") << QByteArray("[Locate]\r\nx=1500\r\ny=510000\r\n") << QPoint(100, 405);
    QTest::newRow("far up and left") << QByteArray("[Locate]\r\nx=-600000\r\ny=-75000\r\n") << QPoint(0, 0);
}

void PlaceTest::startUpPlace()
{
    QFETCH(QByteArray, profile);
    QFETCH(QPoint, place);

    testsupport::ExecutableFolder folder;
    // The profile has to exist before the form starts, as the form takes its place from it.
    testsupport::writeFile(folder.path() / "Nuvik.ini", profile.toStdString());
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.pos(), place);
    QCOMPARE(form.size(), QSize(617, 395));
    // pos() is Qt's idea of the place, this the server's. With no window manager there is no frame
    // around the window, so both must give the same point.
    QTRY_COMPARE(serverOrigin(form), place);
    // Start-up leaves a stored place as it was.
    QCOMPARE(QByteArray::fromStdString(testsupport::readFile(folder.path() / "Nuvik.ini")), profile);
}

void PlaceTest::shutDownStoresServerPlace_data()
{
    QTest::addColumn<bool>("inFrame");
    // The server tells the window of its own move.
    QTest::newRow("the window moved") << false;
    // As under a window manager that does not report moves: the window lies
    // in a frame of its own and the frame moves, which the server tells the
    // window nothing of.
    QTest::newRow("its frame moved, the window not told") << true;
}

void PlaceTest::shutDownStoresServerPlace()
{
    QFETCH(bool, inFrame);

    testsupport::ExecutableFolder folder;
    testsupport::writeFile(folder.path() / "Nuvik.ini", "[Locate]\r\nx=3000\r\ny=1500\r\n");
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    QVERIFY(xcb_connection_has_error(connection) == 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t frame = xcb_generate_id(connection);
    // The frame has no border and sits where the form will open (3000 / 15 = 200, 1500 / 15 =
    // 100), so putting the form into it at (0, 0) does not move the form on the screen.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, frame, screen->root, 200, 100, 617, 395, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection, frame);
    {
        // The form lives in this block so that it is gone before the frame is destroyed, which
        // would take a window still inside it along.
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.pos(), QPoint(200, 100));
        const auto window = static_cast<xcb_window_t>(form.winId());
        if (inFrame) {
            xcb_reparent_window(connection, window, frame, 0, 0);
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            // Qt handles the reparenting before the frame moves. The second sync gives it every
            // chance to learn of the move, so an unchanged pos() below is no mere delay.
            syncWithQt();
            moveTo(connection, frame, QPoint(350, 200));
            syncWithQt();
            // Qt's own idea of the place is left behind.
            QCOMPARE(form.pos(), QPoint(200, 100));
        } else {
            moveTo(connection, window, QPoint(350, 200));
            QTRY_COMPARE(form.pos(), QPoint(350, 200));
        }
        QTRY_COMPARE(serverOrigin(form), QPoint(350, 200));
        form.close();
    }
    xcb_destroy_window(connection, frame);
    xcb_disconnect(connection);
    const std::string ini = testsupport::readFile(folder.path() / "Nuvik.ini");
    // 350 * 15 = 5250 and 200 * 15 = 3000. In the frame row, storing Qt's own place would have
    // left 3000 and 1500. Whatever follows this section is not compared.
    QVERIFY2(ini.starts_with("[Locate]\r\nx=5250\r\ny=3000\r\n"), ini.c_str());
}

QTEST_MAIN(PlaceTest)
#include "tst_place.moc"
