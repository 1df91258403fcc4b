#pragma once

#include <memory>

#include "movie/format/Bitmap.h"
#include "movie/format/Shape.h"

namespace movie {

// A rectangle of the bitmap's size, in twips, filled with its pixels: how a script's bitmap
// shows in a clip. The fill holds the bitmap itself, so later changes to it show.
Shape bitmapShape(std::shared_ptr<const Bitmap> image, bool smoothing);

// The bitmap such a shape shows, or null for any other shape.
const Bitmap* shownBitmap(const Shape& shape);

}
