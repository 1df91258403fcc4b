#pragma once

#include "movie/format/Filters.h"
#include "movie/render/BoxBlur.h"
#include "movie/render/Filters.h"

namespace movie {

// A filter's blur in device pixels, with the bounds the player kept to: at most 255 pixels
// of the object's space and 15 passes, and boxes no wider than kMaxBoxWidth on screen.
struct DeviceBlur {
    BoxWidth x{0};
    BoxWidth y{0};
    int passes = 0;

    int reachX() const { return x.reach() * passes; }
    int reachY() const { return y.reach() * passes; }
};

inline constexpr double kMaxBoxWidth = 1024;

DeviceBlur deviceBlur(const FilterBlur& blur, FilterScale scale);

// Where a shadow falls from its object, in whole device pixels: angle 0 points right,
// a quarter turn points down.
struct PixelOffset {
    int dx = 0;
    int dy = 0;
};

PixelOffset deviceOffset(double angle, double distance, FilterScale scale);

PixelArea grow(PixelArea area, int x, int y);
PixelArea shift(PixelArea area, PixelOffset offset);
PixelArea unite(PixelArea a, PixelArea b);
PixelArea clip(PixelArea area, int width, int height);

}
