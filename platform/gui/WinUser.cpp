/*
 * Carries out a few Windows window calls on Qt widgets, acting on the top-level window of the
 * widget passed in. The window style lives in a dynamic property of that window; where none is
 * stored it is derived from the Qt flags. From the style comes the size of a nominal frame, which
 * SetWindowPos takes off and windowOuterSize adds back, so the two must use the same metrics. A
 * press on the caption sent through SendMessageA starts a window drag, by the window manager if it
 * can, else by PointerMove.
 */
#include "platform/gui/WinUser.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSize>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

constexpr char kStyleProperty[] = "nuvikWindowStyle";
constexpr char kOwnMoveName[] = "nuvikPointerMove";

bool hasCaption(LONG style)
{
    // WS_CAPTION covers two style bits in Windows; a window with just one of them has a border but
    // no caption.
    return (style & WS_CAPTION) == WS_CAPTION;
}

QSize frameExtent(LONG style)
{
    if (!hasCaption(style)) {
        return {0, 0};
    }
    // With the metrics below this is 2 * 3 = 6 wide and 2 * 3 + 19 = 25 high.
    return {2 * GetSystemMetrics(SM_CXDLGFRAME),
            2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION)};
}

LONG styleOf(const QWidget* window)
{
    const QVariant stored = window->property(kStyleProperty);
    if (stored.isValid()) {
        return stored.value<LONG>();
    }
    // Before any style is stored, only the presence of a caption can be told; other style bits
    // read as 0.
    return window->windowFlags().testFlag(Qt::FramelessWindowHint) ? 0 : WS_CAPTION;
}

// Moves a window by the pointer's travel from where the move began until the
// left button is released, for platforms without a move by the window manager.
// It watches every mouse event of the application, since the press that began
// the move may have landed on any widget of the window.
class PointerMove : public QObject {
public:
    // The window is the parent, so destroying it also ends a move in progress. The start positions
    // are taken once and stay fixed for the whole move.
    explicit PointerMove(QWidget* window)
        : QObject(window), m_window(window), m_startPointer(QCursor::pos()),
          m_startPos(window->pos())
    {
        setObjectName(QString::fromLatin1(kOwnMoveName));
        QCoreApplication::instance()->installEventFilter(this);
        // With the grab, mouse events keep coming when the pointer leaves the window.
        m_window->grabMouse();
    }

    ~PointerMove() override
    {
        // The window may already be going away, or another widget may have taken the grab since;
        // that grab is not this object's to release.
        if (m_window && QWidget::mouseGrabber() == m_window) {
            m_window->releaseMouse();
        }
    }

    PointerMove(const PointerMove&) = delete;
    PointerMove& operator=(const PointerMove&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
            return QObject::eventFilter(watched, event);
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            finish();
        } else if (type == QEvent::MouseMove) {
            // A move without the left button held means its release was not seen, so the drag ends
            // here too.
            if (!mouse->buttons().testFlag(Qt::LeftButton)) {
                finish();
            } else {
                // Measured from the start in global coordinates, since local ones shift as the
                // window moves. A window at (100, 100) with the pointer gone from (500, 300) to
                // (530, 290) lands at (130, 90).
                m_window->move(m_startPos + (mouse->globalPosition().toPoint() - m_startPointer));
            }
        }
        // The event is passed on, so the widgets still see it.
        return QObject::eventFilter(watched, event);
    }

private:
    void finish()
    {
        // The filter goes at once so that no later event moves the window; deletion waits because
        // this runs inside the object's own eventFilter.
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    QPoint m_startPointer;
    QPoint m_startPos;
};

void startOwnMove(QWidget* window)
{
    for (QObject* child : window->children()) {
        if (child->objectName() == QLatin1String(kOwnMoveName)) {
            delete child;
        }
    }
    new PointerMove(window);
}

} // namespace

// Fixed values, independent of the desktop's real decorations; an index not listed gives 0.
// frameExtent builds on them, so changing one changes window sizes.
INT GetSystemMetrics(INT nIndex)
{
    switch (nIndex) {
    case SM_CYCAPTION:
        return 19;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CYSMCAPTION:
        return 15;
    default:
        return 0;
    }
}

LONG GetWindowLongA(HWND hWnd, INT nIndex)
{
    if (hWnd == nullptr || nIndex != GWL_STYLE) {
        return 0;
    }
    return styleOf(hWnd->window());
}

LONG SetWindowLongA(HWND hWnd, INT nIndex, LONG dwNewLong)
{
    if (hWnd == nullptr || nIndex != GWL_STYLE) {
        return 0;
    }
    QWidget* window = hWnd->window();
    // Read before the property is overwritten, as the old style is the return value.
    const LONG previous = styleOf(window);
    window->setProperty(kStyleProperty, QVariant::fromValue(dwNewLong));
    const bool frameless = !hasCaption(dwNewLong);
    // Only a change in the caption touches the Qt flags; other style bits are just stored, which
    // spares the window a hide and show.
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint) != frameless) {
        // Changing the flags hides the window and may lose its place; a
        // window never placed is left for the window manager to place.
        const bool visible = window->isVisible();
        const bool placed = visible || window->testAttribute(Qt::WA_Moved);
        const QPoint topLeft = window->pos();
        window->setWindowFlag(Qt::FramelessWindowHint, frameless);
        if (placed) {
            window->move(topLeft);
        }
        if (visible) {
            window->show();
        }
    }
    return previous;
}

BOOL SetWindowPos(HWND hWnd, HWND /*hWndInsertAfter*/, INT X, INT Y, INT cx, INT cy, UINT uFlags)
{
    if (hWnd == nullptr) {
        return 0;
    }
    QWidget* window = hWnd->window();
    if ((uFlags & SWP_NOMOVE) == 0) {
        window->move(X, Y);
    }
    if ((uFlags & SWP_NOSIZE) == 0) {
        // cx and cy are outer sizes, while Qt sizes the client area: with a caption, 206 by 125
        // leaves 200 by 100. The frame follows the current style, so a style change has to come
        // before the sizing.
        const QSize frame = frameExtent(styleOf(window));
        const QSize client(std::max(0, cx - frame.width()), std::max(0, cy - frame.height()));
        // A window of fixed size keeps being fixed, at the new size.
        if (window->minimumSize() == window->maximumSize()) {
            window->setFixedSize(client);
        } else {
            window->resize(client);
        }
    }
    return 1;
}

BOOL ReleaseCapture()
{
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    return 1;
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM /*lParam*/)
{
    if (hWnd == nullptr || Msg != WM_NCLBUTTONDOWN || wParam != HTCAPTION) {
        return 0;
    }
    QWidget* window = hWnd->window();
    // Asking for the id makes Qt create the native window, without which windowHandle may be null.
    window->winId();
    QWindow* handle = window->windowHandle();
    // startSystemMove returns false where the platform does not support it; the drag is then done
    // by hand.
    if (handle == nullptr || !handle->startSystemMove()) {
        startOwnMove(window);
    }
    return 0;
}

namespace platform::gui {

QSize windowOuterSize(HWND hWnd)
{
    if (hWnd == nullptr) {
        return {};
    }
    QWidget* window = hWnd->window();
    // The reverse of the subtraction in SetWindowPos, so a size from here can be passed back to it
    // unchanged.
    return window->size() + frameExtent(styleOf(window));
}

namespace {

float twipsPerPixel(qreal dotsPerInch)
{
    // An inch has 1440 twips: 96 dots per inch give 15, also the fallback, and 120 give 12.
    return dotsPerInch > 0 ? static_cast<float>(1440.0 / dotsPerInch) : 15.0f;
}

} // namespace

float TwipsPerPixelX()
{
    // The primary screen counts, whichever screen a window is on; it is null when no screen is
    // connected.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? twipsPerPixel(screen->logicalDotsPerInchX()) : 15.0f;
}

float TwipsPerPixelY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? twipsPerPixel(screen->logicalDotsPerInchY()) : 15.0f;
}

} // namespace platform::gui
