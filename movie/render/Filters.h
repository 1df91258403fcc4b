#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "movie/format/Filters.h"
#include "movie/render/Canvas.h"

namespace movie {

// Device pixels per pixel of the object's own space, along each axis: blur sizes and
// distances grow with it.
struct FilterScale {
    double x = 1;
    double y = 1;
};

// How far a filter chain may spread an object past its drawn pixels, in device pixels.
struct FilterMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

FilterMargins filterMargins(std::span<const Filter> filters, FilterScale scale);

// Changes whenever any setting of the chain does (scripts change them in place).
std::uint64_t filterFingerprint(std::span<const Filter> filters);

// A filtered object: premultiplied 0xAARRGGBB pixels, `width` to a row, with its top-left
// pixel at (offsetX, offsetY) relative to the top-left pixel of the source.
struct FilteredImage {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;

    Canvas canvas()
    {
        return {pixels.data(), width, height, static_cast<std::ptrdiff_t>(width) * 4};
    }
};

// Runs the chain, first filter first, over an object drawn alone into `source`; the result is
// the source grown by filterMargins. Nothing when the result would be too large to make
// (the caller then draws the object unfiltered).
std::optional<FilteredImage> applyFilters(const Canvas& source, std::span<const Filter> filters, FilterScale scale);

}
