#include "movie/render/PixelRect.h"

#include <algorithm>

namespace movie {

void PixelRect::include(const PixelRect& other)
{
    if (other.empty())
        return;
    if (empty()) {
        *this = other;
        return;
    }
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
}

PixelRect PixelRect::clippedTo(int width, int height) const
{
    const PixelRect clipped{std::max(x0, 0), std::max(y0, 0), std::min(x1, width), std::min(y1, height)};
    return clipped.empty() ? PixelRect{} : clipped;
}

PixelRect PixelRect::intersected(const PixelRect& other) const
{
    const PixelRect common{std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1),
                           std::min(y1, other.y1)};
    return common.empty() ? PixelRect{} : common;
}

}
