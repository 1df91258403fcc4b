#pragma once

#include <cstdint>

namespace movie {

// A rectangle of canvas pixels, [x0, x1) × [y0, y1).
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    std::int64_t area() const { return empty() ? 0 : std::int64_t{x1 - x0} * (y1 - y0); }
    void include(const PixelRect& other);
    PixelRect clippedTo(int width, int height) const;
    // The part both share; empty when none.
    PixelRect intersected(const PixelRect& other) const;
};

}
