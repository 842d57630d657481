#include "platform/gui/FirstPaint.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace platform::gui {
namespace {

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& widget, std::function<void()> action)
        : QObject(&widget), m_widget(widget), m_action(std::move(action))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_widget && event->type() == QEvent::Paint) {
            m_widget.removeEventFilter(this);
            // The paint event comes before the frame is drawn and flushed;
            // a zero timer runs once both are done.
            QTimer::singleShot(0, &m_widget, std::move(m_action));
            deleteLater();
        }
        return false;
    }

private:
    QWidget& m_widget;
    std::function<void()> m_action;
};

} // namespace

void afterFirstPaint(QWidget& widget, std::function<void()> action)
{
    new FirstPaintWatch(widget, std::move(action));
}

} // namespace platform::gui
