/*
 * Switches a form's title bar on or off and starts background drags. The toggle converts the outer
 * size from twips to pixels, corrects it by system metrics, then writes style and size; the
 * window's own style word is the only record of direction.
 */
#include "window/TitleBar.h"

#include "platform/gui/WinUser.h"
#include "window/FormWindow.h"

#include <cmath>

namespace window {

std::int32_t TwipsToPixels(float twips, float twipsPerPixel)
{
    // The default rounding mode rounds halves to even.
    return static_cast<std::int32_t>(
        std::lrint(static_cast<double>(twips) / static_cast<double>(twipsPerPixel)));
}

void ToggleTitleBar(FormWindow& frmTarget, bool blnAllowBorderless)
{
    std::int16_t borderStyle = frmTarget.BorderStyle();
    if (borderStyle == 0) {
        if (!blnAllowBorderless) {
            return;
        }
        borderStyle = 1;
    } else if (!frmTarget.ControlBox() && frmTarget.Caption().isEmpty()) {
        return;
    }
    if (borderStyle < 0 || borderStyle > 5) {
        return;
    }

    std::int32_t width = TwipsToPixels(frmTarget.Width(), platform::gui::TwipsPerPixelX());
    std::int32_t height = TwipsToPixels(frmTarget.Height(), platform::gui::TwipsPerPixelY());

    HWND hWnd = frmTarget.hWnd();
    const LONG style = GetWindowLongA(hWnd, GWL_STYLE) ^ WS_CAPTION;
    // WS_CAPTION spans two bits, so both must be set to count as gaining a caption and growing.
    const std::int32_t sign = (style & WS_CAPTION) == WS_CAPTION ? 1 : -1;

    std::int32_t sideFrame = 0;
    std::int32_t edgeFrame = 0;
    switch (borderStyle) {
    case 1:
    case 4:
        sideFrame = GetSystemMetrics(SM_CXDLGFRAME);
        edgeFrame = GetSystemMetrics(SM_CYDLGFRAME);
        break;
    case 2:
    case 5:
        sideFrame = GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXDLGFRAME);
        edgeFrame = GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYDLGFRAME);
        break;
    default:
        break;
    }
    const std::int32_t caption =
        GetSystemMetrics(borderStyle >= 4 ? SM_CYSMCAPTION : SM_CYCAPTION);

    width += sign * 2 * sideFrame;
    // With edgeFrame 3 and caption 19, removing the bar changes height by -(2 * 3 + 19) = -25.
    height += sign * (2 * edgeFrame + caption);

    // The style goes first, since SWP_FRAMECHANGED makes the window recompute its frame from it.
    SetWindowLongA(hWnd, GWL_STYLE, style);
    SetWindowPos(hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void MoveFormByBackground(QWidget* hWnd, std::int16_t Button)
{
    if (Button != 1) {
        return;
    }
    // The press gave the widget mouse capture; it must be released before the system's move loop
    // can take over.
    ReleaseCapture();
    SendMessageA(hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

} // namespace window
