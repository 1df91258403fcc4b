#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "movie/format/Bitmap.h"
#include "movie/format/Geometry.h"
#include "movie/render/PixelRect.h"

namespace movie {

// Pixel work on the bitmaps scripts own. They keep premultiplied pixels as the platform did, so
// a translucent colour read back shows its rounding: premultiplying rounds to nearest,
// unmultiplying goes through a fixed-point reciprocal.
std::uint32_t toPremultiplied(std::uint32_t argb);
std::uint32_t toStraight(std::uint32_t pixel);

// Source over destination on premultiplied pixels; what shows through is rounded down.
std::uint32_t blendOver(std::uint32_t dst, std::uint32_t src);

// A bitmap of one colour (straight ARGB); an opaque one ignores the colour's alpha.
Bitmap makeBitmap(int width, int height, bool transparent, std::uint32_t argb);

// Coordinates past this lie off every bitmap; kept within it, a sum of two cannot overflow.
inline constexpr int kCoordinateLimit = 1 << 28;
int limitCoordinate(std::int64_t value);

// `rect` clipped to the bitmap.
PixelRect within(const Bitmap& bitmap, PixelRect rect);
bool contains(const Bitmap& bitmap, int x, int y);
inline std::uint32_t& pixelAt(Bitmap& bitmap, int x, int y)
{
    return bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + x];
}
inline std::uint32_t pixelAt(const Bitmap& bitmap, int x, int y)
{
    return bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + x];
}

void fillRect(Bitmap& bitmap, PixelRect rect, std::uint32_t premultiplied);

// Where pixels of one bitmap go in another: the source rectangle and its top-left corner in
// the destination, both clipped so that only pixels inside both are touched.
struct PixelCopy {
    PixelRect source;
    int x = 0;
    int y = 0;
};
PixelCopy clipCopy(const Bitmap& to, const Bitmap& from, PixelRect source, int x, int y);

// Copies pixels as they are, or (`mergeAlpha`) source over destination.
void copyPixels(Bitmap& to, const Bitmap& from, const PixelCopy& copy, bool mergeAlpha, bool toTransparent);
// copyPixels with another bitmap's alpha (its pixels from `alphaX`, `alphaY` on) weighting the
// source; pixels beyond that bitmap stay as they were.
void copyPixelsWithAlpha(Bitmap& to, const Bitmap& from, const PixelCopy& copy, const Bitmap& alpha, int alphaX,
                         int alphaY, bool mergeAlpha, bool toTransparent);

// Channel bits as scripts name them: 1 red, 2 green, 4 blue, 8 alpha.
void copyChannel(Bitmap& to, const Bitmap& from, const PixelCopy& copy, int sourceChannel, int destChannel,
                 bool toTransparent);
// Per channel weights of the source, 0 to 256, red, green, blue, alpha.
void merge(Bitmap& to, const Bitmap& from, const PixelCopy& copy, const std::array<int, 4>& weights,
           bool toTransparent);
// Each channel value of the source looks up a colour in its table; the four are summed.
void paletteMap(Bitmap& to, const Bitmap& from, const PixelCopy& copy,
                const std::array<std::array<std::uint32_t, 256>, 4>& tables, bool toTransparent);

// Multipliers then offsets, red to alpha, on straight colours.
using ChannelTransform = std::array<double, 8>;
void colorTransform(Bitmap& bitmap, PixelRect rect, const ChannelTransform& transform, bool transparent);
// Moves the pixels by (dx, dy); what moves in from outside stays as it was.
void scroll(Bitmap& bitmap, int dx, int dy);
// The pixels connected to (x, y) of its colour take `premultiplied`, in time linear in their count.
// False when (x, y) is off the bitmap or has that colour already.
bool floodFill(Bitmap& bitmap, int x, int y, std::uint32_t premultiplied);
// The box around the pixels whose straight colour under `mask` is (or, unless `find`, is not)
// `color`, as the platform compared them (see the source).
PixelRect colorBounds(const Bitmap& bitmap, std::uint32_t mask, std::uint32_t color, bool find, bool transparent);

enum class Comparison { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual };
// Pixels of the source whose premultiplied value under `mask` compares true with `threshold` take
// `color`; the others take the source's pixel as it is (when `copySource`) or stay. Either keeps
// its alpha even in an opaque bitmap, as the platform's did. Returns how many matched.
std::int64_t threshold(Bitmap& to, const Bitmap& from, const PixelCopy& copy, Comparison comparison,
                       std::uint32_t threshold, std::uint32_t color, std::uint32_t mask, bool copySource);

}
