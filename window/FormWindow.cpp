/*
 * Reads a form's caption and outer size afresh from its top-level widget on each call, scaling
 * pixels to twips by each axis's own factor.
 */
#include "window/FormWindow.h"

#include "platform/gui/WinUser.h"

#include <QSize>
#include <QWidget>

namespace window {

QString FormWindow::Caption() const
{
    return hWnd()->windowTitle();
}

float FormWindow::Width() const
{
    return static_cast<float>(platform::gui::windowOuterSize(hWnd()).width())
        * platform::gui::TwipsPerPixelX();
}

float FormWindow::Height() const
{
    return static_cast<float>(platform::gui::windowOuterSize(hWnd()).height())
        * platform::gui::TwipsPerPixelY();
}

} // namespace window
