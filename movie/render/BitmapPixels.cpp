/*
 * Carries out the pixel operations scripts run on bitmaps, working on premultiplied ARGB words.
 * Operations between two bitmaps take a PixelCopy from clipCopy, which clips the source rectangle
 * and destination corner together. Their per-pixel work runs through eachCopied, which snapshots
 * the source when a bitmap is copied onto itself. Colour-changing operations unpremultiply with
 * toStraight, work on straight channels, then store again through stored, which premultiplies and
 * forces alpha to 255 in opaque bitmaps. Fill, scroll, flood fill, colour bounds and threshold
 * build on the same helpers.
 */
#include "movie/render/BitmapPixels.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace movie {

namespace {

constexpr int kShifts[4] = {16, 8, 0, 24};

// Channel index 0 is red, 1 green, 2 blue and 3 alpha, as in kShifts.
std::uint32_t channel(std::uint32_t argb, int index)
{
    return (argb >> kShifts[index]) & 0xFF;
}

std::uint32_t withChannel(std::uint32_t argb, int index, std::uint32_t value)
{
    return (argb & ~(0xFFu << kShifts[index])) | (value << kShifts[index]);
}

// What a bitmap keeps of a straight colour: opaque ones keep no alpha.
std::uint32_t stored(std::uint32_t argb, bool transparent)
{
    return toPremultiplied(transparent ? argb : argb | 0xFF000000u);
}

// Runs `apply(toPixel, fromPixel, x, y)` over every pixel pair of the copy, (x, y) counted from
// its corner. A bitmap copied onto itself is read as it was before.
template <typename Apply>
void eachCopied(Bitmap& to, const Bitmap& from, const PixelCopy& copy, Apply&& apply)
{
    // Without the snapshot, an overlapping copy onto itself would read pixels it had already
    // written, smearing them in the direction of travel.
    std::optional<Bitmap> before;
    if (&to == &from)
        before = from;
    const Bitmap& read = before ? *before : from;
    for (int y = 0; y < copy.source.height(); ++y)
        for (int x = 0; x < copy.source.width(); ++x)
            apply(pixelAt(to, copy.x + x, copy.y + y), pixelAt(read, copy.source.x0 + x, copy.source.y0 + y), x, y);
}

// Every channel times weight / 256, rounded down, as alpha bitmaps weigh copied pixels; an
// opaque weight leaves the pixel as it is.
std::uint32_t weighted(std::uint32_t pixel, std::uint32_t weight)
{
    // Without this, weight 255 would scale every channel by 255/256 and darken an opaque pixel.
    if (weight == 255)
        return pixel;
    std::uint32_t out = 0;
    // Channel 200 at weight 128 gives 200 * 128 >> 8 = 100.
    for (int i = 0; i < 4; ++i)
        out |= (channel(pixel, i) * weight >> 8) << kShifts[i];
    return out;
}

// A copied pixel: as it is, or over what was there. An opaque bitmap always takes it over
// what was there.
void put(std::uint32_t& dst, std::uint32_t src, bool mergeAlpha, bool toTransparent)
{
    // An opaque destination ignores mergeAlpha and always blends, then sets alpha to 255 so that a
    // translucent source cannot make it transparent.
    if (!toTransparent)
        dst = blendOver(dst, src) | 0xFF000000u;
    else
        dst = mergeAlpha ? blendOver(dst, src) : src;
}

int channelIndex(int bit)
{
    switch (bit) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
    }
}

bool compares(Comparison comparison, std::uint32_t a, std::uint32_t b)
{
    switch (comparison) {
    case Comparison::Less: return a < b;
    case Comparison::LessOrEqual: return a <= b;
    case Comparison::Greater: return a > b;
    case Comparison::GreaterOrEqual: return a >= b;
    case Comparison::Equal: return a == b;
    case Comparison::NotEqual: return a != b;
    }
    // Reached only for a value outside the enum.
    return false;
}

}

std::uint32_t blendOver(std::uint32_t dst, std::uint32_t src)
{
    // Source alpha 128 lets 127/255 of the destination through, so a destination channel of 200
    // adds 200 * 127 / 255 = 99.
    const std::uint32_t inverse = 255 - (src >> 24);
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        out |= std::min<std::uint32_t>(channel(src, i) + channel(dst, i) * inverse / 255, 255) << kShifts[i];
    return out;
}

std::uint32_t toPremultiplied(std::uint32_t argb)
{
    const std::uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
    // A fully transparent colour becomes 0 in every channel, so its colour is lost.
    if (a == 0)
        return 0;
    // Alpha 128 and channel 255 give (255 * 128 + 127) / 255 = 128.
    std::uint32_t out = a << 24;
    for (int i = 0; i < 3; ++i)
        out |= ((channel(argb, i) * a + 127) / 255) << kShifts[i];
    return out;
}

std::uint32_t toStraight(std::uint32_t pixel)
{
    const std::uint32_t a = pixel >> 24;
    // Opaque pixels already equal their straight colour, and fully transparent ones are all 0
    // after toPremultiplied, so both are returned as they are.
    if (a == 255 || a == 0)
        return pixel;
    // By a reciprocal in 8.8 fixed point, as the platform divided.
    const std::uint32_t reciprocal = 0xFF00 / a;
    // Alpha 128 gives reciprocal 65280 / 128 = 510, and channel 128 comes back as (128 * 510 +
    // 127) >> 8 = 255.
    std::uint32_t out = a << 24;
    for (int i = 0; i < 3; ++i)
        out |= std::min<std::uint32_t>((channel(pixel, i) * reciprocal + 127) >> 8, 255) << kShifts[i];
    return out;
}

Bitmap makeBitmap(int width, int height, bool transparent, std::uint32_t argb)
{
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    // The pixel count is computed in size_t, so width * height does not overflow int.
    bitmap.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), stored(argb, transparent));
    return bitmap;
}

PixelRect within(const Bitmap& bitmap, PixelRect rect)
{
    return rect.clippedTo(bitmap.width, bitmap.height);
}

bool contains(const Bitmap& bitmap, int x, int y)
{
    return x >= 0 && y >= 0 && x < bitmap.width && y < bitmap.height;
}

void fillRect(Bitmap& bitmap, PixelRect rect, std::uint32_t premultiplied)
{
    const PixelRect area = within(bitmap, rect);
    for (int y = area.y0; y < area.y1; ++y)
        std::fill_n(&pixelAt(bitmap, area.x0, y), area.width(), premultiplied);
}

int limitCoordinate(std::int64_t value)
{
    // Kept within ±2^28, a coordinate plus a width or offset of the same bound stays within ±2^29,
    // well inside int.
    return static_cast<int>(std::clamp<std::int64_t>(value, -kCoordinateLimit, kCoordinateLimit));
}

PixelCopy clipCopy(const Bitmap& to, const Bitmap& from, PixelRect source, int x, int y)
{
    source = {limitCoordinate(source.x0), limitCoordinate(source.y0), limitCoordinate(source.x1),
              limitCoordinate(source.y1)};
    x = limitCoordinate(x);
    y = limitCoordinate(y);
    // Both clips move the source and the destination together.
    PixelRect clipped = within(from, source);
    // Clipping the source's left or top edge by some amount moves the destination corner by the
    // same amount.
    x += clipped.x0 - source.x0;
    y += clipped.y0 - source.y0;
    const PixelRect target = within(to, {x, y, x + clipped.width(), y + clipped.height()});
    // Clipping the destination then trims the source by the same amounts. A 10x10 source with rect
    // {-2, -2, 5, 5} sent to (0, 0) on a 4x4 destination becomes source {0, 0, 5, 5} at (2, 2),
    // then source {0, 0, 2, 2} at (2, 2).
    clipped = {clipped.x0 + target.x0 - x, clipped.y0 + target.y0 - y, clipped.x0 + target.x1 - x,
               clipped.y0 + target.y1 - y};
    // When nothing overlaps, a default PixelCopy is returned.
    if (target.empty() || clipped.empty())
        return {};
    return {clipped, target.x0, target.y0};
}

void copyPixels(Bitmap& to, const Bitmap& from, const PixelCopy& copy, bool mergeAlpha, bool toTransparent)
{
    // Copying a bitmap onto itself reads each pixel before it is written over.
    eachCopied(to, from, copy,
               [&](std::uint32_t& dst, std::uint32_t src, int, int) { put(dst, src, mergeAlpha, toTransparent); });
}

void copyPixelsWithAlpha(Bitmap& to, const Bitmap& from, const PixelCopy& copy, const Bitmap& alpha, int alphaX,
                         int alphaY, bool mergeAlpha, bool toTransparent)
{
    // x and y count from the copy's corner, so the alpha bitmap is read from (alphaX, alphaY)
    // onward in step with the source.
    eachCopied(to, from, copy, [&](std::uint32_t& dst, std::uint32_t src, int x, int y) {
        const int ax = alphaX + x;
        const int ay = alphaY + y;
        // Only what the alpha bitmap covers is copied.
        if (contains(alpha, ax, ay))
            put(dst, weighted(src, pixelAt(alpha, ax, ay) >> 24), mergeAlpha, toTransparent);
    });
}

void copyChannel(Bitmap& to, const Bitmap& from, const PixelCopy& copy, int sourceChannel, int destChannel,
                 bool toTransparent)
{
    // A source that names no one channel gives 0.
    const int fromIndex = channelIndex(sourceChannel);
    const int toIndex = channelIndex(destChannel);
    // An unknown destination bit, or alpha in an opaque bitmap, leaves the destination untouched.
    if (toIndex < 0 || (toIndex == 3 && !toTransparent))
        return;
    eachCopied(to, from, copy, [&](std::uint32_t& dst, std::uint32_t src, int, int) {
        // Both pixels are unpremultiplied so the channel value moves as a script sees it. The
        // destination is premultiplied again once that one channel is replaced.
        const std::uint32_t value = fromIndex < 0 ? 0 : channel(toStraight(src), fromIndex);
        dst = stored(withChannel(toStraight(dst), toIndex, value), toTransparent);
    });
}

void merge(Bitmap& to, const Bitmap& from, const PixelCopy& copy, const std::array<int, 4>& weights,
           bool toTransparent)
{
    eachCopied(to, from, copy, [&](std::uint32_t& dst, std::uint32_t src, int, int) {
        const std::uint32_t a = toStraight(src);
        const std::uint32_t b = toStraight(dst);
        std::uint32_t out = 0;
        for (int i = 0; i < 4; ++i) {
            const auto w = static_cast<std::uint32_t>(weights[static_cast<std::size_t>(i)]);
            // Weight 128 averages, so source 200 and destination 100 give (200 * 128 + 100 * 128)
            // / 256 = 150. Weight 256 takes the source alone, and 0 takes the destination alone.
            out |= ((channel(a, i) * w + channel(b, i) * (256 - w)) / 256) << kShifts[i];
        }
        dst = stored(out, toTransparent);
    });
}

void paletteMap(Bitmap& to, const Bitmap& from, const PixelCopy& copy,
                const std::array<std::array<std::uint32_t, 256>, 4>& tables, bool toTransparent)
{
    eachCopied(to, from, copy, [&](std::uint32_t& dst, std::uint32_t src, int, int) {
        const std::uint32_t straight = toStraight(src);
        std::uint32_t sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += tables[static_cast<std::size_t>(i)][channel(straight, i)];
        dst = stored(sum, toTransparent);
    });
}

void colorTransform(Bitmap& bitmap, PixelRect rect, const ChannelTransform& transform, bool transparent)
{
    const PixelRect area = within(bitmap, rect);
    for (int y = area.y0; y < area.y1; ++y) {
        for (int x = area.x0; x < area.x1; ++x) {
            std::uint32_t& pixel = pixelAt(bitmap, x, y);
            const std::uint32_t straight = toStraight(pixel);
            std::uint32_t out = 0;
            for (int i = 0; i < 4; ++i) {
                // Channel 100 with multiplier 1.5 and offset 10 gives 160; results outside 0..255
                // are clamped and fractions dropped.
                const double value = channel(straight, i) * transform[static_cast<std::size_t>(i)] +
                                     transform[static_cast<std::size_t>(i) + 4];
                // NaN passes through clamp unchanged, so it is set to 0 before the cast.
                const double clamped = std::isnan(value) ? 0 : std::clamp(value, 0.0, 255.0);
                out |= static_cast<std::uint32_t>(clamped) << kShifts[i];
            }
            // stored premultiplies again and, in an opaque bitmap, puts alpha back to 255 whatever
            // the transform did.
            pixel = stored(out, transparent);
        }
    }
}

void scroll(Bitmap& bitmap, int dx, int dy)
{
    // Shifting the whole bitmap to (dx, dy) and clipping leaves the vacated strip as it was.
    // eachCopied reads from a snapshot, so the overlap copies correctly in any direction.
    const PixelCopy copy = clipCopy(bitmap, bitmap, {0, 0, bitmap.width, bitmap.height}, dx, dy);
    eachCopied(bitmap, bitmap, copy, [](std::uint32_t& dst, std::uint32_t src, int, int) { dst = src; });
}

bool floodFill(Bitmap& bitmap, int x, int y, std::uint32_t premultiplied)
{
    if (!contains(bitmap, x, y))
        return false;
    const std::uint32_t target = pixelAt(bitmap, x, y);
    // Filling with the target colour would leave filled pixels still matching the target, so they
    // would be queued again without end.
    if (target == premultiplied)
        return false;
    // Runs of a row are filled whole; the rows next to each run are queued once per run.
    std::vector<std::pair<int, int>> pending{{x, y}};
    while (!pending.empty()) {
        // A stack of seed pixels; a popped pixel that another run has already filled is passed
        // over.
        auto [px, py] = pending.back();
        pending.pop_back();
        if (pixelAt(bitmap, px, py) != target)
            continue;
        int left = px;
        while (left > 0 && pixelAt(bitmap, left - 1, py) == target)
            --left;
        int right = px;
        while (right + 1 < bitmap.width && pixelAt(bitmap, right + 1, py) == target)
            ++right;
        std::fill(&pixelAt(bitmap, left, py), &pixelAt(bitmap, right, py) + 1, premultiplied);
        for (const int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= bitmap.height)
                continue;
            for (int nx = left; nx <= right; ++nx) {
                // A seed is pushed only at the start of each target run in the neighbouring row,
                // within left..right, so a run of length n queues one entry rather than n.
                if (pixelAt(bitmap, nx, ny) == target && (nx == left || pixelAt(bitmap, nx - 1, ny) != target))
                    pending.emplace_back(nx, ny);
            }
        }
    }
    return true;
}

PixelRect colorBounds(const Bitmap& bitmap, std::uint32_t mask, std::uint32_t color, bool find, bool transparent)
{
    // An opaque bitmap compares colours alone; in a transparent one no mask matches everything.
    const auto matches = [&](std::uint32_t pixel) {
        if (!transparent)
            return (pixel & mask & 0xFFFFFF) == (color & 0xFFFFFF);
        // A transparent bitmap compares the straight pixel under mask with the whole of color.
        return mask == 0 || (toStraight(pixel) & mask) == color;
    };
    PixelRect box;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            // With find false, the box covers the pixels that do not match.
            if (matches(pixelAt(bitmap, x, y)) == find)
                box.include({x, y, x + 1, y + 1});
        }
    }
    // The platform took a box reaching no further than the top-left pixel for none at all.
    return box.x1 == 1 && box.y1 == 1 ? PixelRect{} : box;
}

std::int64_t threshold(Bitmap& to, const Bitmap& from, const PixelCopy& copy, Comparison comparison,
                       std::uint32_t limit, std::uint32_t color, std::uint32_t mask, bool copySource)
{
    std::int64_t matched = 0;
    eachCopied(to, from, copy, [&](std::uint32_t& dst, std::uint32_t src, int, int) {
        // Both sides are masked, so mask 0xFF000000 compares alpha alone. The source is compared
        // premultiplied, as stored.
        if (compares(comparison, src & mask, limit & mask)) {
            dst = toPremultiplied(color);
            ++matched;
        } else if (copySource) {
            dst = src;
        }
    });
    return matched;
}

}
