/*
 * Implements the BitmapData methods that read, set or generate pixels in place. Each method gets
 * its target through methodTarget, which also checks the minimum argument count, and answers -1
 * when that fails. Colours arrive straight and are turned into the kept form by the store's
 * stored(), while readPixel turns kept pixels back for scripts. Every method that changes pixels
 * ends with touched(), so clips showing the bitmap redraw. perlinNoise charges the machine's
 * action budget before it runs, in proportion to the work it will do.
 */
#include <cmath>
#include <vector>

#include "movie/render/BitmapNoise.h"
#include "movie/render/BitmapPixels.h"
#include "movie/script/BitmapDataObject.h"
#include "movie/script/Machine.h"
#include "movie/script/library/ArrayElements.h"
#include "movie/script/library/GeomLibrary.h"
#include "movie/script/library/Library.h"

namespace movie::script {

namespace {

// Perlin noise takes at most this many octaves (their offsets are read from an array).
constexpr int kMaxOctaves = 32;
// Noise samples that cost as much time as one action.
constexpr std::size_t kSamplesPerAction = 8;

int intArgument(Call& call, std::size_t index)
{
    // Numbers convert by the machine's int32 rule, so missing arguments read as 0.
    return call.machine.toInt32(call.arg(index));
}

// A pixel as scripts read it: an opaque bitmap's as it is kept (a copy may have left alpha in it).
std::uint32_t readPixel(const BitmapStore& store, std::uint32_t pixel)
{
    // Transparent bitmaps keep premultiplied pixels, which are converted back to straight colour
    // here.
    return store.transparent ? toStraight(pixel) : pixel;
}

// The pixel at the first two arguments, or null off the bitmap.
std::uint32_t* pixelArgument(Call& call, BitmapStore& store)
{
    const int x = intArgument(call, 0);
    const int y = intArgument(call, 1);
    // Coordinates off the bitmap give null, so callers can skip the pixel instead of reading out
    // of range.
    return contains(*store.image, x, y) ? &pixelAt(*store.image, x, y) : nullptr;
}

Value getPixel(Call& call)
{
    BitmapStore* store = methodTarget(call, 2);
    if (!store)
        return refused();
    const std::uint32_t* pixel = pixelArgument(call, *store);
    // Alpha is masked off, and a pixel off the bitmap reads as 0.
    return pixel ? static_cast<int>(readPixel(*store, *pixel) & 0xFFFFFF) : 0;
}

Value getPixel32(Call& call)
{
    BitmapStore* store = methodTarget(call, 2);
    if (!store)
        return refused();
    const std::uint32_t* pixel = pixelArgument(call, *store);
    // Going through int32 makes a pixel with alpha above 127 read as negative; for example
    // 0xFF000000 reads as -16777216.
    return pixel ? static_cast<int>(static_cast<std::int32_t>(readPixel(*store, *pixel))) : 0;
}

// Sets the pixel to the straight colour `make` gives from the one it has.
template <typename Make>
Value changePixel(Call& call, Make&& make)
{
    BitmapStore* store = methodTarget(call, 3);
    if (!store)
        return refused();
    if (std::uint32_t* pixel = pixelArgument(call, *store)) {
        // `make` gets the current pixel already in straight form and the colour from the third
        // argument.
        const std::uint32_t color = make(toStraight(*pixel), colorArgument(call.machine, call.arg(2)));
        *pixel = store->stored(color);
        store->touched();
    }
    // A pixel off the bitmap changes nothing but still answers done.
    return done();
}

Value setPixel(Call& call)
{
    // Only the RGB part is replaced; the pixel keeps its alpha.
    return changePixel(call, [](std::uint32_t was, std::uint32_t color) { return (was & 0xFF000000u) | (color & 0xFFFFFF); });
}

Value setPixel32(Call& call)
{
    return changePixel(call, [](std::uint32_t, std::uint32_t color) { return color; });
}

Value fillRect(Call& call)
{
    BitmapStore* store = methodTarget(call, 2);
    const auto rect = rectArgument(call.machine, call.arg(0));
    if (!store || !rect)
        return refused();
    const std::uint32_t color = colorArgument(call.machine, call.arg(1));
    // stored() premultiplies the colour and forces full alpha on an opaque bitmap before the fill.
    fillRect(*store->image, *rect, store->stored(color));
    store->touched();
    return done();
}

// Answers whether it filled anything.
Value floodFill(Call& call)
{
    BitmapStore* store = methodTarget(call, 3);
    if (!store)
        return refused();
    const std::uint32_t color = colorArgument(call.machine, call.arg(2));
    // The first two arguments give the start pixel; nothing is touched when the fill changes
    // nothing.
    if (!floodFill(*store->image, intArgument(call, 0), intArgument(call, 1), store->stored(color)))
        return 0;
    store->touched();
    return 1;
}

// Answers -2 for no rectangle, -3 for no ColorTransform, and -1 once done.
Value colorTransform(Call& call)
{
    BitmapStore* store = methodTarget(call, 2);
    if (!store)
        return refused();
    const auto rect = rectArgument(call.machine, call.arg(0));
    if (!rect)
        return -2;
    const auto transform = colorTransformOf(call.arg(1));
    if (!transform)
        return -3;
    colorTransform(*store->image, *rect, *transform, store->transparent);
    store->touched();
    // This returns refused(), which is -1.
    return refused();
}

Value getColorBoundsRect(Call& call)
{
    BitmapStore* store = methodTarget(call, 2);
    if (!store)
        return refused();
    // Missing the third argument means true, so by default the bounds are found around pixels that
    // match.
    const bool find = call.args.size() < 3 || call.machine.toBoolean(call.arg(2));
    const PixelRect box = colorBounds(*store->image, colorArgument(call.machine, call.arg(0)),
                                      colorArgument(call.machine, call.arg(1)), find, store->transparent);
    return newRectangle(call.machine, box);
}

Value scroll(Call& call)
{
    BitmapStore* store = methodTarget(call, 2);
    if (!store)
        return refused();
    scroll(*store->image, intArgument(call, 0), intArgument(call, 1));
    store->touched();
    return done();
}

// Reads the channel bits at `index` and the gray flag after it; when the bits argument is absent,
// the NoiseChannels default stays.
NoiseChannels channelsArgument(Call& call, std::size_t index)
{
    NoiseChannels channels;
    if (call.args.size() > index)
        channels.bits = intArgument(call, index);
    channels.gray = call.args.size() > index + 1 && call.machine.toBoolean(call.arg(index + 1));
    return channels;
}

Value noise(Call& call)
{
    BitmapStore* store = methodTarget(call, 1);
    if (!store)
        return refused();
    // The range defaults to 0 to 255 when those arguments are absent.
    const int low = call.args.size() > 1 ? intArgument(call, 1) : 0;
    const int high = call.args.size() > 2 ? intArgument(call, 2) : 255;
    noise(*store->image, intArgument(call, 0), low, high, channelsArgument(call, 3), store->transparent);
    store->touched();
    return done();
}

// Flattens an array of points into x, y pairs, taking at most kMaxOctaves of them; anything that
// is not an object gives no offsets.
std::vector<double> offsetsArgument(Call& call, const Value& value)
{
    std::vector<double> offsets;
    Object* list = value.asObject();
    if (!list)
        return offsets;
    ArrayElements elements(call.machine, list);
    const long long count = std::min<long long>(elements.length(), kMaxOctaves);
    for (long long i = 0; i < count; ++i) {
        const Value point = elements.get(i);
        offsets.push_back(field(call.machine, point, "x"));
        offsets.push_back(field(call.machine, point, "y"));
    }
    return offsets;
}

Value perlinNoise(Call& call)
{
    // Arguments 0 to 5 are required; the channels, gray flag and offsets that follow are optional.
    BitmapStore* store = methodTarget(call, 6);
    if (!store)
        return refused();
    const std::vector<double> offsets = offsetsArgument(call, call.arg(8));
    PerlinOptions options;
    options.baseX = call.machine.toNumber(call.arg(0));
    options.baseY = call.machine.toNumber(call.arg(1));
    // Negative octave counts become 0 and large ones are capped, so the charge below stays
    // bounded.
    options.octaves = std::clamp(intArgument(call, 2), 0, kMaxOctaves);
    options.seed = intArgument(call, 3);
    options.stitch = call.machine.toBoolean(call.arg(4));
    options.fractal = call.machine.toBoolean(call.arg(5));
    options.channels = channelsArgument(call, 6);
    options.offsets = offsets;
    // Every octave of every channel is a pass over the pixels: the frame's action budget
    // bounds them, so a large bitmap with many octaves stops the script instead of the player.
    const auto passes = static_cast<std::size_t>(options.octaves) * 4;
    // For example, a 100 by 100 bitmap with 3 octaves makes 12 passes and is charged 10000 * 12 /
    // 8 = 15000 actions.
    call.machine.charge(store->image->pixels.size() * passes / kSamplesPerAction);
    perlinNoise(*store->image, options, store->transparent);
    store->touched();
    return done();
}

}

void installBitmapDataMethods(Machine& machine, Object* prototype)
{
    static constexpr NativeMethod kMethods[] = {
        {"getPixel", getPixel},
        {"getPixel32", getPixel32},
        {"setPixel", setPixel},
        {"setPixel32", setPixel32},
        {"fillRect", fillRect},
        {"floodFill", floodFill},
        {"colorTransform", colorTransform},
        {"getColorBoundsRect", getColorBoundsRect},
        {"scroll", scroll},
        {"noise", noise},
        {"perlinNoise", perlinNoise},
    };
    // These go on the prototype, so every BitmapData object inherits them.
    defineMethods(machine, prototype, kMethods);
}

}
