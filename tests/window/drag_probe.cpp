// A borderless window showing the background bitmap that moves when its
// background is dragged, for the end-to-end drag test. It prints "ready"
// once it is shown.
#include "TestForm.h"

#include "platform/gui/WinUser.h"
#include "window/TitleBar.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

class ProbeForm : public DragForm {
public:
    ProbeForm() : m_background(QStringLiteral(":/BITMAP/background")) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawPixmap(0, 0, m_background);
    }

private:
    QPixmap m_background;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ProbeForm form;
    form.setWindowTitle(QStringLiteral("NuvikDragProbe"));
    // 617 x 395 client area, with the classic frame and title bar around it.
    SetWindowPos(&form, nullptr, 100, 100, 623, 420, SWP_NOZORDER);
    window::ToggleTitleBar(form, false);
    form.show();
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}
