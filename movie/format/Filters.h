#pragma once

#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "movie/format/ByteReader.h"
#include "movie/format/Geometry.h"
#include "movie/format/Shape.h"

namespace movie {

// Sizes and distances are in pixels of the object's own space, angles in radians,
// strengths as multipliers of the blurred coverage.
struct FilterBlur {
    double x = 4;
    double y = 4;
    // Box blurs in a row: 1 is rough, 3 is close to a Gaussian.
    int passes = 1;
};

struct DropShadowFilter {
    Rgba color{0, 0, 0, 255};
    FilterBlur blur;
    double angle = 0.785398;
    double distance = 4;
    double strength = 1;
    bool inner = false;
    bool knockout = false;
    // False hides the object: only the shadow shows.
    bool compositeSource = true;
};

struct BlurFilter {
    FilterBlur blur;
};

struct GlowFilter {
    Rgba color{255, 0, 0, 255};
    FilterBlur blur;
    double strength = 2;
    bool inner = false;
    bool knockout = false;
    bool compositeSource = true;
};

// Inner and onTop clear: an outer bevel; onTop set: drawn inside and outside.
struct BevelFilter {
    Rgba highlightColor{255, 255, 255, 255};
    Rgba shadowColor{0, 0, 0, 255};
    FilterBlur blur;
    double angle = 0.785398;
    double distance = 4;
    double strength = 1;
    bool inner = true;
    bool knockout = false;
    bool compositeSource = true;
    bool onTop = false;
};

// The stops colour the glow by its strength (ratio 0 faint, 255 at the object's edge),
// or the bevel from its highlight (ratio 0) through the base (128) to its shadow (255).
struct GradientFilter {
    std::vector<GradientStop> stops;
    FilterBlur blur;
    double angle = 0.785398;
    double distance = 4;
    double strength = 1;
    bool inner = false;
    bool knockout = false;
    bool compositeSource = true;
    bool onTop = false;
};

struct GradientGlowFilter : GradientFilter {};
struct GradientBevelFilter : GradientFilter {};

// `matrix` holds rows × columns weights, row by row, centred on the pixel.
struct ConvolutionFilter {
    int columns = 0;
    int rows = 0;
    double divisor = 1;
    double bias = 0;
    std::vector<double> matrix;
    // Stands in for pixels beyond the edge when `clamp` is off.
    Rgba defaultColor{0, 0, 0, 0};
    bool clamp = true;
    bool preserveAlpha = true;
};

// Four rows of five: each output channel from R, G, B, A (0..255, not premultiplied) and an offset.
struct ColorMatrixFilter {
    std::array<double, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
};

// The alternatives in the order of the file's filter ids.
using Filter = std::variant<DropShadowFilter, BlurFilter, GlowFilter, BevelFilter, GradientGlowFilter,
                            ConvolutionFilter, ColorMatrixFilter, GradientBevelFilter>;

// Larger kernels are read past and left out of the list: they would cost too much per pixel.
inline constexpr int kMaxConvolutionSide = 15;

// Reads a FILTERLIST. Nothing when it is cut short or holds an unknown filter:
// what follows it in the record cannot be found either.
std::optional<std::vector<Filter>> readFilterList(ByteReader& reader);

}
