#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "movie/format/Geometry.h"
#include "movie/render/Canvas.h"
#include "movie/render/PixelRect.h"

namespace movie {

// Premultiplied pixels drawn apart from the canvas they belong to, transparent where nothing
// was drawn; `area` is where they lie on that canvas.
struct Layer {
    PixelRect area;
    std::vector<std::uint32_t> pixels;

    Canvas canvas()
    {
        return {pixels.data(), area.width(), area.height(), static_cast<std::ptrdiff_t>(area.width()) * 4};
    }
    const std::uint32_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * area.width(); }
};

// Puts every drawn pixel of the layer through the colour transform.
void recolor(Layer& layer, const ColorTransform& transform);

}
