#pragma once

#include <vector>

#include "movie/display/Bounds.h"
#include "movie/format/Geometry.h"

namespace movie {

// One of the nine parts of a clip drawn through its scaling grid: what lies in `area` of
// its own space is drawn through `place` (from its own space to where the part goes).
struct GridPiece {
    Box area;
    Matrix place;
};

// The parts of content spanning `content` (the clip's own twips) under `grid`, for a clip
// its parent scales by `scaleX` and `scaleY`: the corners come out at their own size, the
// edges between them stretch along the edge, the middle both ways, and together they cover
// what the content would cover unscaled. When the clip is too small for its corners, they
// shrink in proportion and the middle goes. Empty parts are left out; nothing when the grid
// or the scale is unusable (the clip is then drawn as usual).
std::vector<GridPiece> scalingGridPieces(const Box& content, const Rect& grid, double scaleX, double scaleY);

}
