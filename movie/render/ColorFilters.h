#pragma once

#include "movie/format/Filters.h"
#include "movie/render/FilterTarget.h"

namespace movie {

// Both may colour transparent pixels (an offset, a bias, an edge colour), so afterwards the
// whole image may hold content.
void applyConvolution(FilterTarget& target, const ConvolutionFilter& filter);
void applyColorMatrix(FilterTarget& target, const ColorMatrixFilter& filter);

}
