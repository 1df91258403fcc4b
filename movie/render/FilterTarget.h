#pragma once

#include "movie/render/BoxBlur.h"
#include "movie/render/Filters.h"

namespace movie {

// The image a filter chain works on, and the part of it that may hold anything but
// transparent pixels: each filter works there and says how far it spread.
struct FilterTarget {
    FilteredImage image;
    PixelArea content;

    ByteImage bytes()
    {
        return {reinterpret_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height, 4,
                static_cast<std::ptrdiff_t>(image.width) * 4};
    }
};

}
