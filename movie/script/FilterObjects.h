#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "movie/format/Filters.h"
#include "movie/script/Object.h"

namespace movie::script {

class Machine;

enum class DisplacementMode : std::uint8_t { Wrap, Clamp, Ignore, Color };

// Scripts can make this one, but files cannot place it and nothing draws it.
struct DisplacementMapFilter {
    // A BitmapData, or undefined.
    Value mapBitmap;
    std::int32_t mapX = 0;
    std::int32_t mapY = 0;
    std::int32_t componentX = 0;
    std::int32_t componentY = 0;
    double scaleX = 0;
    double scaleY = 0;
    DisplacementMode mode = DisplacementMode::Wrap;
    Rgba color{0, 0, 0, 0};
};

// The filters as scripts hold them: the drawn kinds in the order of Filter, then the rest.
using ScriptFilter = std::variant<DropShadowFilter, BlurFilter, GlowFilter, BevelFilter, GradientGlowFilter,
                                  ConvolutionFilter, ColorMatrixFilter, GradientBevelFilter, DisplacementMapFilter>;

// A gradient filter keeps this many stops: lists shorter than that leave the stops past
// their end as they were, and a longer list brings them back.
inline constexpr std::size_t kGradientSlots = 16;

// What a flash.filters object is, kept in its native slot. A convolution matrix may be
// longer or shorter than its columns and rows say; only the weights they cover are drawn.
class FilterState final : public Object {
public:
    explicit FilterState(ScriptFilter filter);

    ScriptFilter filter;
    // How many of the gradient's stops are in use.
    std::size_t stopCount = 0;

    void trace(Tracer& tracer) const override;
    std::size_t extraBytes() const override;
};

// The state of a filter object, or null for anything else.
FilterState* filterStateOf(const Value& value);

// Puts flash.filters (version 8 on): BitmapFilter and its nine kinds.
void installFilterClasses(Machine& machine);
// A fresh object of the kind of `filter`, holding a copy of it.
Value newFilterObject(Machine& machine, const ScriptFilter& filter, std::size_t stopCount);
Value newFilterObject(Machine& machine, const Filter& filter);
// The filter a value stands for when a display object takes it; none for what is not a
// filter object, or for one that is not drawn.
std::optional<Filter> drawnFilter(const Value& value);

}
