#pragma once

#include <cstdint>
#include <vector>

#include "movie/format/Filters.h"
#include "movie/render/FilterGeometry.h"
#include "movie/render/FilterTarget.h"

namespace movie {

// Drop shadows, glows, bevels and their gradient kinds all colour the object's coverage,
// blurred and offset, through a table, and lay the result under, over or instead of it.
enum class EffectPlacement { Outer, Inner, Full };

struct EffectShape {
    DeviceBlur blur;
    PixelOffset offset;
    EffectPlacement placement = EffectPlacement::Outer;
    // Bevels weigh the coverage offset one way against the coverage offset the other way.
    bool twoSided = false;
    bool knockout = false;
    bool compositeSource = true;
};

struct Effect {
    EffectShape shape;
    // Premultiplied colours by level: 256 of them one-sided, 511 two-sided (255 is level ground).
    std::vector<std::uint32_t> colors;
};

Effect makeEffect(const DropShadowFilter& filter, FilterScale scale);
Effect makeEffect(const GlowFilter& filter, FilterScale scale);
Effect makeEffect(const BevelFilter& filter, FilterScale scale);
Effect makeEffect(const GradientGlowFilter& filter, FilterScale scale);
Effect makeEffect(const GradientBevelFilter& filter, FilterScale scale);

// Where the image may hold content once the effect has run over `content`.
PixelArea effectArea(const EffectShape& shape, PixelArea content);

void applyEffect(FilterTarget& target, const Effect& effect);

}
