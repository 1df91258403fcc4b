#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "movie/format/Bitmap.h"
#include "movie/render/BitmapShader.h"
#include "movie/format/Geometry.h"
#include "movie/format/Shape.h"

namespace movie {

// Premultiplied colours of a gradient at ratios 0 to 255, after the colour transform;
// transparent without stops.
std::array<std::uint32_t, 256> gradientRamp(std::span<const GradientStop> stops,
                                            const ColorTransform& transform = ColorTransform{});

// Colours of a fill style at device pixels, after the colour transform.
class Paint {
public:
    // `toDevice` maps shape space to device pixels. A bitmap fill draws `bitmap`, or nothing without one.
    Paint(const FillStyle& style, const Matrix& toDevice, const ColorTransform& transform,
          const Bitmap* bitmap = nullptr);

    bool visible() const { return visible_; }
    bool solid() const { return solid_; }
    std::uint32_t color() const { return color_; }
    // Writes `count` premultiplied pixels of row y starting at column x.
    void shade(int y, int x, int count, std::uint32_t* out) const;

    // One period of a gradient in 256 steps, and the way back for reflected gradients.
    using Ramp = std::array<std::uint32_t, 512>;

private:
    template <SpreadMode spread>
    void shadeSpread(double gx, double gy, int count, std::uint32_t* out) const;

    bool visible_ = true;
    bool solid_ = true;
    std::uint32_t color_ = 0;
    FillKind kind_ = FillKind::Solid;
    SpreadMode spread_ = SpreadMode::Pad;
    double focal_ = 0;
    Matrix deviceToGradient_;
    std::optional<BitmapShader> bitmap_;
    // Shared with the other paints of the same gradient and colour transform.
    std::shared_ptr<const Ramp> ramp_;
};

}
