#include "movie/format/Filters.h"

#include <bit>
#include <cmath>

#include "movie/format/Records.h"

namespace movie {

namespace {

// Hostile files may hold infinities or NaNs where weights belong.
double readFloat(ByteReader& reader)
{
    const double value = std::bit_cast<float>(reader.u32());
    return std::isfinite(value) ? value : 0.0;
}

FilterBlur readBlurSizes(ByteReader& reader)
{
    FilterBlur blur;
    blur.x = reader.fixed16();
    blur.y = reader.fixed16();
    return blur;
}

// The flag byte ending a shadow, glow or bevel; the pass count takes the bits left over.
template <typename Effect>
void readEffectFlags(ByteReader& reader, Effect& filter)
{
    constexpr bool withOnTop = requires { filter.onTop; };
    const std::uint8_t bits = reader.u8();
    filter.inner = bits & 0x80;
    filter.knockout = bits & 0x40;
    filter.compositeSource = bits & 0x20;
    if constexpr (withOnTop)
        filter.onTop = bits & 0x10;
    filter.blur.passes = bits & (withOnTop ? 0x0F : 0x1F);
}

// Blur, angle, distance, strength and flags: how shadows, bevels and gradient effects end.
template <typename Effect>
void readOffsetEffect(ByteReader& reader, Effect& filter)
{
    filter.blur = readBlurSizes(reader);
    filter.angle = reader.fixed16();
    filter.distance = reader.fixed16();
    filter.strength = reader.fixed8();
    readEffectFlags(reader, filter);
}

DropShadowFilter readDropShadow(ByteReader& reader)
{
    DropShadowFilter filter;
    filter.color = readRgba(reader);
    readOffsetEffect(reader, filter);
    return filter;
}

BlurFilter readBlur(ByteReader& reader)
{
    BlurFilter filter;
    filter.blur = readBlurSizes(reader);
    filter.blur.passes = reader.u8() >> 3;
    return filter;
}

GlowFilter readGlow(ByteReader& reader)
{
    GlowFilter filter;
    filter.color = readRgba(reader);
    filter.blur = readBlurSizes(reader);
    filter.strength = reader.fixed8();
    readEffectFlags(reader, filter);
    return filter;
}

// Files hold the highlight colour first.
BevelFilter readBevel(ByteReader& reader)
{
    BevelFilter filter;
    filter.highlightColor = readRgba(reader);
    filter.shadowColor = readRgba(reader);
    readOffsetEffect(reader, filter);
    return filter;
}

template <typename Gradient>
Gradient readGradientEffect(ByteReader& reader)
{
    Gradient filter;
    filter.stops.resize(reader.u8());
    for (auto& stop : filter.stops)
        stop.color = readRgba(reader);
    for (auto& stop : filter.stops)
        stop.ratio = reader.u8();
    readOffsetEffect(reader, filter);
    return filter;
}

ConvolutionFilter readConvolution(ByteReader& reader)
{
    ConvolutionFilter filter;
    filter.columns = reader.u8();
    filter.rows = reader.u8();
    filter.divisor = readFloat(reader);
    filter.bias = readFloat(reader);
    const std::size_t weights = static_cast<std::size_t>(filter.columns) * static_cast<std::size_t>(filter.rows);
    if (filter.columns > kMaxConvolutionSide || filter.rows > kMaxConvolutionSide) {
        reader.skip(weights * 4);
    } else {
        filter.matrix.resize(weights);
        for (auto& weight : filter.matrix)
            weight = readFloat(reader);
    }
    filter.defaultColor = readRgba(reader);
    const std::uint8_t bits = reader.u8();
    filter.clamp = bits & 0x02;
    filter.preserveAlpha = bits & 0x01;
    return filter;
}

ColorMatrixFilter readColorMatrix(ByteReader& reader)
{
    ColorMatrixFilter filter;
    for (auto& value : filter.matrix)
        value = readFloat(reader);
    return filter;
}

bool kept(const Filter& filter)
{
    const auto* convolution = std::get_if<ConvolutionFilter>(&filter);
    return !convolution || convolution->matrix.size() == static_cast<std::size_t>(convolution->columns * convolution->rows);
}

std::optional<Filter> readFilter(ByteReader& reader)
{
    switch (reader.u8()) {
    case 0: return readDropShadow(reader);
    case 1: return readBlur(reader);
    case 2: return readGlow(reader);
    case 3: return readBevel(reader);
    case 4: return readGradientEffect<GradientGlowFilter>(reader);
    case 5: return readConvolution(reader);
    case 6: return readColorMatrix(reader);
    case 7: return readGradientEffect<GradientBevelFilter>(reader);
    default: return std::nullopt;
    }
}

}

std::optional<std::vector<Filter>> readFilterList(ByteReader& reader)
{
    const int count = reader.u8();
    std::vector<Filter> filters;
    for (int i = 0; i < count; ++i) {
        std::optional<Filter> filter = readFilter(reader);
        if (!filter || reader.failed())
            return std::nullopt;
        if (kept(*filter))
            filters.push_back(std::move(*filter));
    }
    if (reader.failed())
        return std::nullopt;
    return filters;
}

}
