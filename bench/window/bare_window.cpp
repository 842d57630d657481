// The reference for the start-up measurement: a bare Qt window of the main
// window's size painting the same background bitmap and one caption in the
// captions' font, and nothing else.
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setFixedSize(618, 397);
        m_background.load(QStringLiteral(":/BITMAP/background"));
        m_font = QFont(QStringLiteral("ＭＳ Ｐ明朝"));
        m_font.setPointSizeF(14.25);
        m_font.setWeight(QFont::Bold);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_background);
        painter.setFont(m_font);
        painter.setPen(QColor(206, 156, 206));
        painter.drawText(QRect(32, 64, 73, 18), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("LIST"));
    }

private:
    QPixmap m_background;
    QFont m_font;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
    BareWindow window;
    window.move(0, 0);
    window.show();
    return QApplication::exec();
}
