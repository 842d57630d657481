#pragma once

#include <cstdint>

class QWidget;

namespace window {

class FormWindow;

// twips / twipsPerPixel to the nearest integer, an exact half to the even
// neighbour.
std::int32_t TwipsToPixels(float twips, float twipsPerPixel);

// Inverts the caption bits of frmTarget's style word and changes its outer
// size by the frame and caption of its border style, so that the client
// area keeps its size; the top-left corner stays. Border style 0 is left
// alone unless blnAllowBorderless, and then handled as fixed single. A form
// with an empty caption and no control box, or a border style outside 0 to
// 5, is left alone. Calling it twice restores style and size.
void ToggleTitleBar(FormWindow& frmTarget, bool blnAllowBorderless);

// The move of a form by a press on its background: for Button 1 (left) the
// window follows the pointer until the button is released; other buttons
// do nothing. hWnd is the form's top-level widget; call it from its press.
void MoveFormByBackground(QWidget* hWnd, std::int16_t Button);

} // namespace window
