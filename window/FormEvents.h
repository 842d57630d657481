#pragma once

#include "catalogue/Drop.h"

#include <Qt>

#include <cstdint>
#include <string>

class QMimeData;
class QPoint;

namespace window {

// Mouse button codes of the form's events: 1 left, 2 right, 4 middle.
std::int16_t buttonCode(Qt::MouseButtons buttons);

// Shift states: 1 Shift, 2 Ctrl, 4 Alt.
std::int16_t shiftCode(Qt::KeyboardModifiers modifiers);

// Drop effects: 1 copy, 2 move.
std::int32_t dropEffect(Qt::DropActions actions);

// The local file URLs of data, in order, as native paths in UTF-16. The path
// is taken from its percent-encoded form byte for byte, so a name that is not
// valid UTF-8 keeps its bytes; a host name is kept as QUrl::toLocalFile does.
catalogue::DropData dropDataOf(const QMimeData& data);

// The decimal text of a position of pixels in twips; a whole number whenever
// a pixel is a whole number of twips.
std::u16string positionText(int pixels, float twipsPerPixel);

// The window's place as the profile stores it: left and top in twips.
struct PlaceText {
    std::u16string x;
    std::u16string y;
};

// The texts of a place given in pixels, at the screen's resolution.
PlaceText placeText(const QPoint& pixels);

// Writes place to "Locate" as x, then y, in one replace of the profile.
void storePlace(const PlaceText& place);

} // namespace window
