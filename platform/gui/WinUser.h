#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

class QSize;
class QWidget;

// Stand-ins for the Windows window functions, over Qt. A window handle is
// the window's top-level QWidget. The layer keeps a style word per window;
// only the caption bits of it have an effect: with both WS_BORDER and
// WS_DLGFRAME set the window has the system's frame and title bar, otherwise
// it is frameless. Sizes are pixels; outer sizes include the frame that the
// style word stands for (the classic dialog frame and caption of
// GetSystemMetrics), whatever the window manager draws.

using HWND = QWidget*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr INT GWL_STYLE = -16;
inline constexpr LONG WS_BORDER = 0x00800000;
inline constexpr LONG WS_DLGFRAME = 0x00400000;
inline constexpr LONG WS_CAPTION = WS_BORDER | WS_DLGFRAME;

inline constexpr INT SM_CYCAPTION = 4;
inline constexpr INT SM_CXDLGFRAME = 7;
inline constexpr INT SM_CYDLGFRAME = 8;
inline constexpr INT SM_CXFRAME = 32;
inline constexpr INT SM_CYFRAME = 33;
inline constexpr INT SM_CYSMCAPTION = 51;

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;

inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr WPARAM HTCAPTION = 2;

// The metric of nIndex in pixels, as a classic Windows display of 96 dots
// per inch has it (dialog frame 3, sizing frame 4, caption 19, small caption
// 15); 0 for any other index.
INT GetSystemMetrics(INT nIndex);

// The window's style word for GWL_STYLE (WS_CAPTION for a window with a
// frame, 0 for a frameless one, until SetWindowLongA sets it); 0 for any
// other index or a null window.
LONG GetWindowLongA(HWND hWnd, INT nIndex);

// Sets the style word for GWL_STYLE and gives the window a frame or takes it
// away by its caption bits, keeping its outer top-left corner. Returns the
// previous word; 0 and no change for any other index or a null window.
LONG SetWindowLongA(HWND hWnd, INT nIndex, LONG dwNewLong);

// Moves the window's outer top-left corner to X, Y (unless SWP_NOMOVE) and
// gives it the outer size cx by cy (unless SWP_NOSIZE): the client area
// becomes that size less the frame of the style word. The z-order is never
// changed. Returns 0 for a null window, else non-zero.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, INT X, INT Y, INT cx, INT cy, UINT uFlags);

// Releases an explicit mouse grab, if any widget holds one. Returns non-zero.
BOOL ReleaseCapture();

// WM_NCLBUTTONDOWN with HTCAPTION, sent while the left button is down, moves
// the window with the pointer until the button is released: the window
// manager's own move where it offers one, else the layer's. Other messages
// have no effect. Returns 0.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

namespace platform::gui {

// The window's outer size in pixels: its client size plus the frame of its
// style word.
QSize windowOuterSize(HWND hWnd);

// Twips per pixel of the primary screen, 1440 divided by its logical dots per
// inch (15 at 96); 15 when there is no screen.
float TwipsPerPixelX();
float TwipsPerPixelY();

} // namespace platform::gui
