#include "window/FormDesign.h"

#include "platform/gui/WinUser.h"
#include "window/TitleBar.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace window::design {

int pixelsX(int twips)
{
    return TwipsToPixels(static_cast<float>(twips), platform::gui::TwipsPerPixelX());
}

int pixelsY(int twips)
{
    return TwipsToPixels(static_cast<float>(twips), platform::gui::TwipsPerPixelY());
}

QRect twipsRect(int left, int top, int width, int height)
{
    return {pixelsX(left), pixelsY(top), pixelsX(width), pixelsY(height)};
}

QRect twipsRect(const QRect& twips)
{
    return twipsRect(twips.left(), twips.top(), twips.width(), twips.height());
}

float twipsX(double pixels)
{
    return static_cast<float>(pixels) * platform::gui::TwipsPerPixelX();
}

float twipsY(double pixels)
{
    return static_cast<float>(pixels) * platform::gui::TwipsPerPixelY();
}

void setBackColor(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setBoxColor(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    widget->setPalette(palette);
}

void setForeColor(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace window::design
