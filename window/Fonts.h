#pragma once

namespace window {

// Maps the button captions' family "ＭＳ Ｐ明朝" to IPAPMincho and makes
// IPAPGothic, 9 points, the application's default font for everything else.
// Call once the QApplication exists and before the window is created.
void setUpFonts();

} // namespace window
