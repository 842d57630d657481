// Which Qt platform the program asks for in which session.
#include "platform/gui/QtPlatform.h"

#include <QTest>

// The session is passed in as plain values, so the test needs neither a display nor a GUI
// application.
class SessionTest : public QObject {
    Q_OBJECT

private slots:
    void qtPlatformFor_data();
    void qtPlatformFor();
};

void SessionTest::qtPlatformFor_data()
{
    QTest::addColumn<bool>("chosen"); // QT_QPA_PLATFORM set
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("display");
    // This marker stands for an empty optional, so that every row can compare strings.
    QTest::addColumn<QString>("platform"); // "(Qt's)": left to Qt

    QTest::newRow("X11 session") << false << "" << "x11" << ":0" << "(Qt's)";
    QTest::newRow("no session type, X display") << false << "" << "" << ":0" << "(Qt's)";
    // Qt tries the platforms of such a list in order, so X comes first and Wayland is the
    // fallback.
    QTest::newRow("Wayland with XWayland") << false << "wayland-0" << "wayland" << ":0" << "xcb;wayland";
    QTest::newRow("Wayland display only, XWayland") << false << "wayland-0" << "" << ":1" << "xcb;wayland";
    // Either sign of Wayland is enough, the display or the session type.
    QTest::newRow("Wayland session type only, XWayland") << false << "" << "wayland" << ":0" << "xcb;wayland";
    QTest::newRow("Wayland without XWayland") << false << "wayland-0" << "wayland" << "" << "wayland";
    QTest::newRow("Wayland session type only, no X display") << false << "" << "wayland" << "" << "wayland";
    // Same values as "Wayland without XWayland" except for the choice, which overrides the rest.
    QTest::newRow("the user's choice on Wayland") << true << "wayland-0" << "wayland" << "" << "(Qt's)";
    QTest::newRow("the user's choice with XWayland") << true << "wayland-0" << "wayland" << ":0" << "(Qt's)";
}

void SessionTest::qtPlatformFor()
{
    QFETCH(bool, chosen);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, sessionType);
    QFETCH(QString, display);
    QFETCH(QString, platform);

    // The initializer is positional: three of the four members are strings, so a swap would still
    // compile.
    const auto chose = platform::gui::qtPlatformFor(
        {chosen, waylandDisplay.toStdString(), sessionType.toStdString(), display.toStdString()});
    QCOMPARE(chose ? QString::fromStdString(*chose) : QStringLiteral("(Qt's)"), platform);
}

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
