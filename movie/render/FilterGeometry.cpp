/*
 * Converts filter blur sizes and shadow distances from the object's own space into bounded
 * device-pixel values, and provides the rectangle arithmetic the filters use to track where
 * content may lie.
 */
#include "movie/render/FilterGeometry.h"

#include <algorithm>
#include <cmath>

namespace movie {

namespace {

// Non-finite or negative scales blur nothing; huge ones are held to what a screen can show.
double usableScale(double scale)
{
    // NaN gives 0, and a scale of 100 is held to 64.
    return std::isfinite(scale) && scale > 0 ? std::min(scale, 64.0) : 0.0;
}

BoxWidth deviceBox(double size, double scale)
{
    // Example: size 4 at scale 2 makes a box 8 wide; size 300 at scale 1 is first held to 255.
    const double width = std::clamp(std::isfinite(size) ? size : 0.0, 0.0, 255.0) * usableScale(scale);
    return BoxWidth(std::min(width, kMaxBoxWidth));
}

int devicePixels(double length)
{
    constexpr double limit = 8192;
    // lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<int>(std::lround(std::clamp(std::isfinite(length) ? length : 0.0, -limit, limit)));
}

}

DeviceBlur deviceBlur(const FilterBlur& blur, FilterScale scale)
{
    return {deviceBox(blur.x, scale.x), deviceBox(blur.y, scale.y), std::clamp(blur.passes, 0, 15)};
}

PixelOffset deviceOffset(double angle, double distance, FilterScale scale)
{
    if (!std::isfinite(angle) || !std::isfinite(distance))
        return {};
    // Example: angle 0, distance 4, scale 2 gives (8, 0).
    return {devicePixels(std::cos(angle) * distance * usableScale(scale.x)),
            devicePixels(std::sin(angle) * distance * usableScale(scale.y))};
}

PixelArea grow(PixelArea area, int x, int y)
{
    // An empty area stays empty instead of growing into a real one.
    if (area.empty())
        return area;
    return {area.x0 - x, area.y0 - y, area.x1 + x, area.y1 + y};
}

PixelArea shift(PixelArea area, PixelOffset offset)
{
    return {area.x0 + offset.dx, area.y0 + offset.dy, area.x1 + offset.dx, area.y1 + offset.dy};
}

PixelArea unite(PixelArea a, PixelArea b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelArea clip(PixelArea area, int width, int height)
{
    return {std::max(area.x0, 0), std::max(area.y0, 0), std::min(area.x1, width), std::min(area.y1, height)};
}

}
