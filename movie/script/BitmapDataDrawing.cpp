/*
 * Implements the BitmapData methods that render into or measure a bitmap: draw, applyFilter,
 * generateFilterRect and the static loadBitmap. draw first renders its source, either a live
 * bitmap or a clip, into a cleared layer the size of the target, then blends the result into the
 * target row by row. applyFilter cuts a rectangle out of a source bitmap, runs one filter over it
 * and copies the larger filter output back at a point. Each method that changes pixels calls
 * touched() on the store last, so whatever shows the bitmap redraws.
 */
#include <algorithm>
#include <cmath>

#include "movie/display/BitmapShape.h"
#include "movie/display/Playhead.h"
#include "movie/format/Movie.h"
#include "movie/render/BitmapPixels.h"
#include "movie/render/BlendModes.h"
#include "movie/render/Filters.h"
#include "movie/render/Renderer.h"
#include "movie/render/ShapeRenderer.h"
#include "movie/script/BitmapDataObject.h"
#include "movie/script/ClipCompositingProperties.h"
#include "movie/script/ClipMethodSupport.h"
#include "movie/script/FilterObjects.h"
#include "movie/script/MovieHost.h"
#include "movie/script/library/GeomLibrary.h"
#include "movie/script/library/Library.h"

namespace movie::script {

namespace {

// Twips per pixel; the source's geometry is scaled down by this before the pixel matrix applies.
constexpr double kTwips = 20;

// The stored transforms keep multipliers in 1/256 steps.
ColorTransform colorsArgument(const Value& value)
{
    // A missing or unreadable transform gives the default-constructed ColorTransform.
    const auto values = colorTransformOf(value);
    if (!values)
        return {};
    const auto part = [&](std::size_t i, double scale) {
        const double number = (*values)[i] * scale;
        // Non-finite numbers become 0 and the rest are clamped into the 16-bit signed range, so
        // the cast to int32 is always defined.
        return static_cast<std::int32_t>(std::isfinite(number) ? std::clamp(number, -32768.0, 32767.0) : 0);
    };
    // The four multipliers scale by 256 and the four offsets stay as given; for example a
    // multiplier of 0.5 becomes 128 and an offset of 10 stays 10.
    return {part(0, 256), part(1, 256), part(2, 256), part(3, 256), part(4, 1), part(5, 1), part(6, 1), part(7, 1)};
}

// Draws the source (a clip or a bitmap) alone into transparent pixels of the target's size.
bool drawSource(Call& call, const Value& source, const Matrix& toPixels, const ColorTransform& colors, Layer& into)
{
    // Smoothing is the sixth argument of draw, read here so both source kinds use it.
    const bool smooth = call.machine.toBoolean(call.arg(5));
    if (auto bitmap = liveBitmapOf(source)) {
        ShapeRenderer shapes;
        shapes.draw(into.canvas(), bitmapShape(std::move(bitmap), smooth), toPixels * Matrix::scale(1 / kTwips, 1 / kTwips),
                    colors);
        return true;
    }
    // A source that is neither a live bitmap nor a clip the host knows makes draw refuse.
    const auto clip = hostOf(call).clipOf(source);
    if (!clip)
        return false;
    Renderer renderer;
    renderer.draw(into.canvas(), clip->movie(hostOf(call).context()), *clip,
                  toPixels * Matrix::scale(1 / kTwips, 1 / kTwips), colors);
    return true;
}

// Arguments are source, matrix, colour transform, blend mode, clip rectangle and smoothing; only
// the source is required.
Value draw(Call& call)
{
    BitmapStore* store = methodTarget(call, 1);
    if (!store)
        return refused();
    Bitmap& target = *store->image;
    Layer drawn{{0, 0, target.width, target.height}, {}};
    // The layer starts fully transparent so that only what the source draws is blended in.
    drawn.pixels.assign(target.pixels.size(), 0);
    if (!drawSource(call, call.arg(0), matrixArgument(call.machine, call.arg(1)), colorsArgument(call.arg(2)), drawn))
        return refused();
    const BlendMode mode = blendModeOf(call.machine, call.arg(3)).value_or(BlendMode::Normal);
    const auto clipRect = rectArgument(call.machine, call.arg(4));
    // Without a clip rectangle the whole layer is blended; either way the area is cut to the
    // target's bounds.
    const PixelRect area = within(target, clipRect.value_or(drawn.area));
    for (int y = area.y0; y < area.y1; ++y)
        compositeRow(mode, &pixelAt(target, area.x0, y), drawn.row(y) + area.x0, nullptr, area.width());
    // An opaque target gets full alpha on every pixel, not only in the blended area, since
    // blending can leave partial alpha.
    if (!store->transparent)
        for (std::uint32_t& pixel : target.pixels)
            pixel |= 0xFF000000u;
    store->touched();
    return done();
}

// The pixels of `rect` of the bitmap, transparent where it lies off the bitmap.
Layer cutOut(const Bitmap& bitmap, const PixelRect& rect)
{
    Layer layer{rect, {}};
    // Every pixel starts transparent, so any part of the rectangle that lies off the bitmap stays
    // transparent.
    layer.pixels.assign(static_cast<std::size_t>(rect.area()), 0);
    const PixelRect inside = within(bitmap, rect);
    for (int y = inside.y0; y < inside.y1; ++y)
        std::copy_n(bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width + inside.x0, inside.width(),
                    layer.pixels.begin() + static_cast<std::ptrdiff_t>(y - rect.y0) * rect.width() + (inside.x0 - rect.x0));
    return layer;
}

// Arguments are source bitmap, rectangle, destination point and filter, and all four must be
// valid.
Value applyFilter(Call& call)
{
    BitmapStore* store = methodTarget(call, 4);
    const auto source = liveBitmapOf(call.arg(0));
    const auto rect = rectArgument(call.machine, call.arg(1));
    const auto point = pointArgument(call.machine, call.arg(2));
    const auto filter = drawnFilter(call.arg(3));
    if (!store || !source || !rect || !point || !filter)
        return refused();
    const PixelRect area = within(*source, *rect);
    // A rectangle entirely off the source changes nothing and still counts as done.
    if (area.empty())
        return done();
    Layer input = cutOut(*source, area);
    auto filtered = applyFilters(input.canvas(), std::span(&*filter, 1), FilterScale{});
    if (!filtered)
        return refused();
    Bitmap result;
    result.width = filtered->width;
    result.height = filtered->height;
    result.pixels = std::move(filtered->pixels);
    // The filter's output can be larger than its input, so its offsets shift the destination
    // point; clipCopy then cuts the copy to the target.
    const PixelCopy copy = clipCopy(*store->image, result, {0, 0, result.width, result.height},
                                    point->x + filtered->offsetX, point->y + filtered->offsetY);
    copyPixels(*store->image, result, copy, false, store->transparent);
    store->touched();
    return done();
}

Value generateFilterRect(Call& call)
{
    const BitmapStore* store = methodTarget(call, 2);
    const auto rect = rectArgument(call.machine, call.arg(0));
    const auto filter = drawnFilter(call.arg(1));
    if (!store || !rect)
        return refused();
    // With no usable filter the rectangle comes back unchanged.
    if (!filter)
        return newRectangle(call.machine, *rect);
    const FilterMargins reach = filterMargins(std::span(&*filter, 1), FilterScale{});
    // Each side grows by the filter's reach; with a rectangle from 0,0 to 10,10 and margins of 4
    // all round, the result spans -4,-4 to 14,14, a width of 18.
    return newRectangle(call.machine, {rect->x0 - reach.left, rect->y0 - reach.top, rect->x1 + reach.right,
                                       rect->y1 + reach.bottom});
}

// BitmapData.loadBitmap(name): a copy of the bitmap the library exports under the name.
Value loadBitmap(Call& call)
{
    MovieHost& host = hostOf(call);
    const auto id = host.exportedCharacter(call.machine.toStdString(call.arg(0)));
    const Bitmap* bitmap = id ? host.movie().bitmap(*id) : nullptr;
    // An unknown name, a missing bitmap or a size the movie's version does not allow gives
    // undefined.
    if (!bitmap || !bitmapSizeAllowed(call.machine.version(), bitmap->width, bitmap->height))
        return {};
    Bitmap copy;
    copy.width = bitmap->width;
    copy.height = bitmap->height;
    copy.pixels = bitmap->pixels;
    // The copy counts as transparent as soon as any pixel's alpha is below 255.
    const bool transparent =
        std::any_of(copy.pixels.begin(), copy.pixels.end(), [](std::uint32_t pixel) { return pixel >> 24 != 255; });
    return newBitmapData(call.machine, std::move(copy), transparent);
}

}

void installBitmapDataDrawing(Machine& machine, Object* prototype, Object* constructor)
{
    static constexpr NativeMethod kMethods[] = {
        {"draw", draw},
        {"applyFilter", applyFilter},
        {"generateFilterRect", generateFilterRect},
    };
    defineMethods(machine, prototype, kMethods);
    // loadBitmap goes on the constructor, not the prototype, so scripts call it on the class
    // itself.
    machine.defineMethod(constructor, "loadBitmap", loadBitmap);
}

}
