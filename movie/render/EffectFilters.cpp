#include "movie/render/EffectFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "movie/render/Paint.h"

namespace movie {

namespace {

constexpr int kLevels = 256;
constexpr int kTwoSidedLevels = 511;

double usableStrength(double strength)
{
    return std::isfinite(strength) ? std::clamp(strength, 0.0, 255.0) : 0.0;
}

int strengthen(int coverage, double strength)
{
    return std::min(255, static_cast<int>(coverage * strength + 0.5));
}

std::uint32_t withCoverage(Rgba color, int coverage)
{
    color.a = static_cast<std::uint8_t>((color.a * coverage + 127) / 255);
    return premultiply(color);
}

// An inner effect grows from the outside in: its level is the coverage of what is not the object.
std::vector<std::uint32_t> solidLevels(Rgba color, double strength, bool inverted)
{
    std::vector<std::uint32_t> colors(kLevels);
    for (int level = 0; level < kLevels; ++level)
        colors[static_cast<std::size_t>(level)] = withCoverage(color, strengthen(inverted ? 255 - level : level, strength));
    return colors;
}

std::vector<std::uint32_t> rampLevels(const std::vector<GradientStop>& stops, double strength, bool inverted)
{
    const auto ramp = gradientRamp(stops);
    std::vector<std::uint32_t> colors(kLevels);
    for (int level = 0; level < kLevels; ++level)
        colors[static_cast<std::size_t>(level)] = ramp[static_cast<std::size_t>(strengthen(inverted ? 255 - level : level, strength))];
    return colors;
}

// Level 255 + v, where v > 0 is coverage thrown away from the light (shadow) and v < 0 towards it.
std::vector<std::uint32_t> bevelLevels(Rgba highlight, Rgba shadow, double strength)
{
    std::vector<std::uint32_t> colors(kTwoSidedLevels);
    for (int v = -255; v <= 255; ++v)
        colors[static_cast<std::size_t>(v + 255)] = v >= 0 ? withCoverage(shadow, strengthen(v, strength))
                                                           : withCoverage(highlight, strengthen(-v, strength));
    return colors;
}

// The ramp runs from the highlight (0) through the base (128) to the shadow (255).
std::vector<std::uint32_t> rampBevelLevels(const std::vector<GradientStop>& stops, double strength)
{
    const auto ramp = gradientRamp(stops);
    std::vector<std::uint32_t> colors(kTwoSidedLevels);
    for (int v = -255; v <= 255; ++v) {
        const double slope = std::clamp(v * strength, -255.0, 255.0);
        const auto index = std::clamp(128 + static_cast<int>(std::lround(slope / 2)), 0, 255);
        colors[static_cast<std::size_t>(v + 255)] = ramp[static_cast<std::size_t>(index)];
    }
    return colors;
}

EffectPlacement placement(bool inner, bool onTop)
{
    if (onTop)
        return EffectPlacement::Full;
    return inner ? EffectPlacement::Inner : EffectPlacement::Outer;
}

template <typename Source>
EffectShape shapeOf(const Source& filter, PixelOffset offset, EffectPlacement where, bool twoSided, FilterScale scale)
{
    return {deviceBlur(filter.blur, scale), offset, where, twoSided, filter.knockout, filter.compositeSource};
}

// Object coverage, one byte a pixel, zero outside the content.
class Coverage {
public:
    explicit Coverage(FilterTarget& target)
        : width_(target.image.width), height_(target.image.height),
          levels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_))
    {
        const PixelArea& area = target.content;
        for (int y = area.y0; y < area.y1; ++y) {
            const std::uint32_t* src = target.image.pixels.data() + static_cast<std::ptrdiff_t>(y) * width_;
            std::uint8_t* dst = levels_.data() + static_cast<std::ptrdiff_t>(y) * width_;
            for (int x = area.x0; x < area.x1; ++x)
                dst[x] = static_cast<std::uint8_t>(src[x] >> 24);
        }
    }

    ByteImage bytes() { return {levels_.data(), width_, height_, 1, width_}; }

    // `count` levels of row y from column x on, zero beyond the image.
    void sampleRow(int x, int y, int count, std::uint8_t* out) const
    {
        std::memset(out, 0, static_cast<std::size_t>(count));
        if (y < 0 || y >= height_)
            return;
        const int from = std::max(x, 0);
        const int to = std::min(x + count, width_);
        if (from < to)
            std::memcpy(out + (from - x), levels_.data() + static_cast<std::ptrdiff_t>(y) * width_ + from,
                        static_cast<std::size_t>(to - from));
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> levels_;
};

// What of the effect a pixel keeps, and what of the object under or over it.
enum class Mask { None, Inside, Outside };
enum class Keep { Nothing, ObjectOver, ObjectUnder };

template <Mask mask, Keep keep>
void combineRow(std::uint32_t* row, const std::uint16_t* levels, const std::uint32_t* colors, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t source = row[i];
        std::uint32_t effect = colors[levels[i]];
        // Most pixels of a shadow under an opaque object, or far from its edges, keep what they had.
        if constexpr (keep != Keep::Nothing) {
            if (effect == 0 || (mask == Mask::Outside && (source >> 24) == 255))
                continue;
        }
        if constexpr (mask == Mask::Inside)
            effect = scalePixel(effect, source >> 24);
        if constexpr (mask == Mask::Outside)
            effect = scalePixel(effect, 255 - (source >> 24));
        if constexpr (keep == Keep::ObjectOver)
            effect += source;
        if constexpr (keep == Keep::ObjectUnder)
            effect += scalePixel(source, 255 - (effect >> 24));
        row[i] = effect;
    }
}

using RowCombiner = void (*)(std::uint32_t*, const std::uint16_t*, const std::uint32_t*, int);

RowCombiner combinerFor(const EffectShape& shape)
{
    const bool effectOnly = shape.knockout || !shape.compositeSource;
    switch (shape.placement) {
    case EffectPlacement::Outer:
        if (shape.knockout)
            return combineRow<Mask::Outside, Keep::Nothing>;
        return effectOnly ? combineRow<Mask::None, Keep::Nothing> : combineRow<Mask::Outside, Keep::ObjectOver>;
    case EffectPlacement::Inner:
        return effectOnly ? combineRow<Mask::Inside, Keep::Nothing> : combineRow<Mask::Inside, Keep::ObjectUnder>;
    case EffectPlacement::Full:
        break;
    }
    return effectOnly ? combineRow<Mask::None, Keep::Nothing> : combineRow<Mask::None, Keep::ObjectUnder>;
}

// The coverage falls at +offset; two-sided effects also weigh the coverage at -offset.
void combine(FilterTarget& target, const Coverage& coverage, const Effect& effect, PixelArea area)
{
    const int count = area.x1 - area.x0;
    const PixelOffset offset = effect.shape.offset;
    const RowCombiner combineRowWith = combinerFor(effect.shape);
    std::vector<std::uint8_t> near(static_cast<std::size_t>(count));
    std::vector<std::uint8_t> far(static_cast<std::size_t>(count));
    std::vector<std::uint16_t> levels(static_cast<std::size_t>(count));
    for (int y = area.y0; y < area.y1; ++y) {
        coverage.sampleRow(area.x0 - offset.dx, y - offset.dy, count, near.data());
        if (effect.shape.twoSided) {
            coverage.sampleRow(area.x0 + offset.dx, y + offset.dy, count, far.data());
            for (int i = 0; i < count; ++i)
                levels[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(255 + near[static_cast<std::size_t>(i)] - far[static_cast<std::size_t>(i)]);
        } else {
            std::copy(near.begin(), near.end(), levels.begin());
        }
        std::uint32_t* row = target.image.pixels.data() + static_cast<std::ptrdiff_t>(y) * target.image.width + area.x0;
        combineRowWith(row, levels.data(), effect.colors.data(), count);
    }
}

}

Effect makeEffect(const DropShadowFilter& filter, FilterScale scale)
{
    const EffectPlacement where = filter.inner ? EffectPlacement::Inner : EffectPlacement::Outer;
    return {shapeOf(filter, deviceOffset(filter.angle, filter.distance, scale), where, false, scale),
            solidLevels(filter.color, usableStrength(filter.strength), filter.inner)};
}

Effect makeEffect(const GlowFilter& filter, FilterScale scale)
{
    const EffectPlacement where = filter.inner ? EffectPlacement::Inner : EffectPlacement::Outer;
    return {shapeOf(filter, {}, where, false, scale), solidLevels(filter.color, usableStrength(filter.strength), filter.inner)};
}

Effect makeEffect(const BevelFilter& filter, FilterScale scale)
{
    return {shapeOf(filter, deviceOffset(filter.angle, filter.distance, scale), placement(filter.inner, filter.onTop), true, scale),
            bevelLevels(filter.highlightColor, filter.shadowColor, usableStrength(filter.strength))};
}

Effect makeEffect(const GradientGlowFilter& filter, FilterScale scale)
{
    const EffectPlacement where = placement(filter.inner, filter.onTop);
    return {shapeOf(filter, deviceOffset(filter.angle, filter.distance, scale), where, false, scale),
            rampLevels(filter.stops, usableStrength(filter.strength), where == EffectPlacement::Inner)};
}

Effect makeEffect(const GradientBevelFilter& filter, FilterScale scale)
{
    return {shapeOf(filter, deviceOffset(filter.angle, filter.distance, scale), placement(filter.inner, filter.onTop), true, scale),
            rampBevelLevels(filter.stops, usableStrength(filter.strength))};
}

PixelArea effectArea(const EffectShape& shape, PixelArea content)
{
    if (shape.placement == EffectPlacement::Inner)
        return content;
    const PixelArea spread = grow(content, shape.blur.reachX(), shape.blur.reachY());
    PixelArea area = unite(content, shift(spread, shape.offset));
    if (shape.twoSided)
        area = unite(area, shift(spread, {-shape.offset.dx, -shape.offset.dy}));
    return area;
}

void applyEffect(FilterTarget& target, const Effect& effect)
{
    const EffectShape& shape = effect.shape;
    Coverage coverage(target);
    boxBlur(coverage.bytes(), grow(target.content, shape.blur.reachX(), shape.blur.reachY()), shape.blur.x, shape.blur.y,
            shape.blur.passes);
    const PixelArea area = clip(effectArea(shape, target.content), target.image.width, target.image.height);
    if (!area.empty())
        combine(target, coverage, effect, area);
    target.content = area;
}

}
