#include "TestForm.h"

#include "platform/gui/WinUser.h"
#include "window/TitleBar.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTest>

namespace {

// Sends a mouse event at a global position, as the pointer on the screen.
void send(QWidget& form, QEvent::Type type, QPoint global, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
    const QPointF local = form.mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, QPointF(global), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &event);
}

} // namespace

class FormMoveTest : public QObject {
    Q_OBJECT

private slots:
    void ownMoveFollowsLeftButton_data();
    void ownMoveFollowsLeftButton();
};

void FormMoveTest::ownMoveFollowsLeftButton_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left") << Qt::LeftButton << true;
    QTest::newRow("right") << Qt::RightButton << false;
    QTest::newRow("middle") << Qt::MiddleButton << false;
}

// Qt's offscreen platform has no window manager move, so the layer's own
// move carries the window.
void FormMoveTest::ownMoveFollowsLeftButton()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, moves);

    DragForm form;
    form.setWindowTitle(QStringLiteral("drag"));
    SetWindowPos(&form, nullptr, 100, 80, 300, 200, SWP_NOZORDER);
    window::ToggleTitleBar(form, false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint start = form.pos();

    const QPoint press = start + QPoint(40, 30);
    QCursor::setPos(press);
    send(form, QEvent::MouseButtonPress, press, button, button);
    for (int step = 1; step <= 5; ++step) {
        send(form, QEvent::MouseMove, press + QPoint(10 * step, 7 * step), Qt::NoButton, button);
    }
    send(form, QEvent::MouseButtonRelease, press + QPoint(50, 35), button, Qt::NoButton);
    const QPoint moved = moves ? QPoint(50, 35) : QPoint(0, 0);
    QCOMPARE(form.pos(), start + moved);

    // After the release the pointer no longer carries the window.
    send(form, QEvent::MouseMove, press + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    QCOMPARE(form.pos(), start + moved);
}

QTEST_MAIN(FormMoveTest)
#include "tst_formmove.moc"
