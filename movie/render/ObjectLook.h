#pragma once

#include "movie/display/Playhead.h"
#include "movie/format/Geometry.h"
#include "movie/render/BitmapCache.h"
#include "movie/render/DrawnObject.h"

namespace movie {

// Writes into `look` what decides the object's pixels besides its place on the canvas: the
// movie, the colours, the scale and turn of `toDevice`, and what it shows down through its
// clips. False when some of it cannot be told apart so cheaply (text fields, script masks).
bool describeLook(const Movie& movie, DrawnObject object, const ColorTransform& colors, const Matrix& toDevice,
                  Look& look);

}
