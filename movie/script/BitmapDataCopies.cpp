#include <algorithm>
#include <array>
#include <string_view>

#include "movie/render/BitmapNoise.h"
#include "movie/render/BitmapPixels.h"
#include "movie/script/BitmapDataObject.h"
#include "movie/script/Machine.h"
#include "movie/script/library/ArrayElements.h"
#include "movie/script/library/GeomLibrary.h"
#include "movie/script/library/Library.h"

namespace movie::script {

namespace {

// The first three arguments of the methods that take pixels from a bitmap: the source bitmap,
// the rectangle of it and where that goes in this one.
struct CopyArguments {
    BitmapStore* target = nullptr;
    std::shared_ptr<Bitmap> source;
    PixelCopy copy;
};

// Where the pixels go (or where an alpha bitmap is read from): a point, or the corner for anything else.
PixelPoint destinationArgument(Machine& machine, const Value& value)
{
    if (!value.asObject())
        return {};
    return {limitCoordinate(machine.toInt32(machine.get(value, "x"))),
            limitCoordinate(machine.toInt32(machine.get(value, "y")))};
}

// Fills `args`, or answers what the platform did for a missing or bad argument: -1 too few,
// -2 no source bitmap, -3 a disposed one, -4 no rectangle.
std::optional<Value> readCopyArguments(Call& call, std::size_t count, CopyArguments& args)
{
    args.target = methodTarget(call, count);
    if (!args.target)
        return refused();
    const BitmapStore* source = bitmapStoreOf(call.arg(0));
    if (!source)
        return -2;
    if (!source->image)
        return -3;
    const auto rect = rectArgument(call.machine, call.arg(1));
    if (!rect)
        return -4;
    args.source = source->image;
    const PixelPoint point = destinationArgument(call.machine, call.arg(2));
    args.copy = clipCopy(*args.target->image, *args.source, *rect, point.x, point.y);
    return std::nullopt;
}

int intArgument(Call& call, std::size_t index)
{
    return call.machine.toInt32(call.arg(index));
}

Value copyPixels(Call& call)
{
    CopyArguments args;
    if (const auto failed = readCopyArguments(call, 3, args))
        return *failed;
    Bitmap& to = *args.target->image;
    const bool mergeAlpha = call.machine.toBoolean(call.arg(5));
    // An alpha bitmap counts only with its point, however that is given, and only when it has
    // alpha of its own.
    const BitmapStore* alphaStore = call.args.size() > 4 ? bitmapStoreOf(call.arg(3)) : nullptr;
    const auto alpha = alphaStore && alphaStore->transparent ? alphaStore->image : nullptr;
    const PixelPoint alphaPoint = destinationArgument(call.machine, call.arg(4));
    if (alpha)
        copyPixelsWithAlpha(to, *args.source, args.copy, *alpha, alphaPoint.x, alphaPoint.y, mergeAlpha,
                            args.target->transparent);
    else
        copyPixels(to, *args.source, args.copy, mergeAlpha, args.target->transparent);
    args.target->touched();
    return done();
}

// copyChannel, merge and paletteMap answer -1 once done, as the platform's did.
Value copyChannel(Call& call)
{
    CopyArguments args;
    if (const auto failed = readCopyArguments(call, 5, args))
        return *failed;
    copyChannel(*args.target->image, *args.source, args.copy, intArgument(call, 3), intArgument(call, 4),
                args.target->transparent);
    args.target->touched();
    return refused();
}

Value merge(Call& call)
{
    CopyArguments args;
    if (const auto failed = readCopyArguments(call, 6, args))
        return *failed;
    // Without an alpha multiplier the source's alpha is taken whole.
    std::array<int, 4> weights{0, 0, 0, 256};
    for (std::size_t i = 0; i < 4 && 3 + i < call.args.size(); ++i)
        weights[i] = std::clamp(intArgument(call, 3 + i), 0, 256);
    merge(*args.target->image, *args.source, args.copy, weights, args.target->transparent);
    args.target->touched();
    return refused();
}

// A channel's table: the array given, or the channel kept as it is.
std::array<std::uint32_t, 256> paletteTable(Call& call, const Value& value, int shift)
{
    std::array<std::uint32_t, 256> table{};
    Object* list = value.asObject();
    if (!list) {
        for (std::uint32_t i = 0; i < 256; ++i)
            table[i] = i << shift;
        return table;
    }
    ArrayElements elements(call.machine, list);
    for (std::uint32_t i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint32_t>(call.machine.toInt32(elements.get(i)));
    return table;
}

Value paletteMap(Call& call)
{
    CopyArguments args;
    if (const auto failed = readCopyArguments(call, 4, args))
        return *failed;
    static constexpr int kShifts[] = {16, 8, 0, 24};
    std::array<std::array<std::uint32_t, 256>, 4> tables{};
    for (std::size_t i = 0; i < 4; ++i)
        tables[i] = paletteTable(call, call.arg(3 + i), kShifts[i]);
    paletteMap(*args.target->image, *args.source, args.copy, tables, args.target->transparent);
    args.target->touched();
    return refused();
}

// An operation it does not know compares as "<" does.
Comparison comparisonArgument(Call& call, const Value& value)
{
    struct Named {
        std::string_view name;
        Comparison comparison;
    };
    static constexpr Named kComparisons[] = {
        {"<", Comparison::Less},     {"<=", Comparison::LessOrEqual}, {">", Comparison::Greater},
        {">=", Comparison::GreaterOrEqual}, {"==", Comparison::Equal}, {"!=", Comparison::NotEqual},
    };
    const std::string text = call.machine.toStdString(value);
    for (const Named& named : kComparisons)
        if (named.name == text)
            return named.comparison;
    return Comparison::Less;
}

Value threshold(Call& call)
{
    CopyArguments args;
    if (const auto failed = readCopyArguments(call, 5, args))
        return *failed;
    const Comparison comparison = comparisonArgument(call, call.arg(3));
    const std::uint32_t mask = call.args.size() > 6 ? colorArgument(call.machine, call.arg(6)) : 0xFFFFFFFF;
    const std::int64_t matched =
        threshold(*args.target->image, *args.source, args.copy, comparison, colorArgument(call.machine, call.arg(4)),
                  colorArgument(call.machine, call.arg(5)), mask, call.machine.toBoolean(call.arg(7)));
    args.target->touched();
    return static_cast<double>(matched);
}

Value pixelDissolve(Call& call)
{
    CopyArguments args;
    if (const auto failed = readCopyArguments(call, 5, args))
        return *failed;
    const std::int64_t count = static_cast<std::int64_t>(std::max(0.0, call.machine.toInteger(call.arg(4))));
    const std::int64_t seed =
        pixelDissolve(*args.target->image, *args.source, args.copy, intArgument(call, 3), count,
                      colorArgument(call.machine, call.arg(5)), args.target->transparent);
    args.target->touched();
    return static_cast<double>(seed);
}

// The difference of two pixels as the platform shows it: the colour channels when they differ,
// else white with the difference of alpha.
std::uint32_t difference(std::uint32_t a, std::uint32_t b)
{
    if ((a & 0xFFFFFF) != (b & 0xFFFFFF)) {
        std::uint32_t out = 0xFF000000u;
        for (const int shift : {16, 8, 0})
            out |= (((a >> shift) - (b >> shift)) & 0xFF) << shift;
        return out;
    }
    return a == b ? 0 : ((((a >> 24) - (b >> 24)) & 0xFF) << 24) | 0xFFFFFF;
}

Value compare(Call& call)
{
    const BitmapStore* store = methodTarget(call, 1);
    if (!store)
        return refused();
    const auto other = liveBitmapOf(call.arg(0));
    if (!other)
        return -2;
    const Bitmap& mine = *store->image;
    if (mine.width != other->width)
        return -3;
    if (mine.height != other->height)
        return -4;
    Bitmap differences = makeBitmap(mine.width, mine.height, true, 0);
    bool same = true;
    for (std::size_t i = 0; i < mine.pixels.size(); ++i) {
        const std::uint32_t delta = difference(toStraight(mine.pixels[i]), toStraight(other->pixels[i]));
        differences.pixels[i] = toPremultiplied(delta);
        same = same && delta == 0;
    }
    return same ? Value(0) : newBitmapData(call.machine, std::move(differences), true);
}

// Whether a pixel of the box (in the bitmap's own pixels) is at least as opaque as `alpha`.
bool opaqueWithin(const Bitmap& bitmap, PixelRect box, std::uint32_t alpha)
{
    const PixelRect area = within(bitmap, box);
    for (int y = area.y0; y < area.y1; ++y)
        for (int x = area.x0; x < area.x1; ++x)
            if ((pixelAt(bitmap, x, y) >> 24) >= alpha)
                return true;
    return false;
}

bool bitmapsOverlap(const Bitmap& first, PixelPoint at, std::uint32_t firstAlpha, const Bitmap& second,
                    PixelPoint secondAt, std::uint32_t secondAlpha)
{
    const PixelRect shared = PixelRect{at.x, at.y, at.x + first.width, at.y + first.height}.intersected(
        {secondAt.x, secondAt.y, secondAt.x + second.width, secondAt.y + second.height});
    for (int y = shared.y0; y < shared.y1; ++y)
        for (int x = shared.x0; x < shared.x1; ++x)
            if ((pixelAt(first, x - at.x, y - at.y) >> 24) >= firstAlpha &&
                (pixelAt(second, x - secondAt.x, y - secondAt.y) >> 24) >= secondAlpha)
                return true;
    return false;
}

std::uint32_t alphaArgument(Call& call, std::size_t index)
{
    return static_cast<std::uint32_t>(std::clamp(intArgument(call, index), 0, 255));
}

// Answers -2 for a bad first point, -3 for a bad thing to test against, -4 for a bad point of
// a second bitmap.
Value hitTest(Call& call)
{
    const BitmapStore* store = methodTarget(call, 3);
    if (!store)
        return refused();
    Machine& machine = call.machine;
    const auto at = pointArgument(machine, call.arg(0));
    if (!at)
        return -2;
    const Bitmap& bitmap = *store->image;
    const std::uint32_t alpha = alphaArgument(call, 1);
    const Value other = call.arg(2);
    if (const BitmapStore* second = bitmapStoreOf(other)) {
        if (!second->image)
            return -3;
        const auto secondAt = call.args.size() > 3 ? pointArgument(machine, call.arg(3)) : PixelPoint{};
        if (!secondAt)
            return -4;
        return bitmapsOverlap(bitmap, *at, alpha, *second->image, *secondAt, alphaArgument(call, 4));
    }
    if (const auto rect = rectArgument(machine, other))
        return opaqueWithin(bitmap, {rect->x0 - at->x, rect->y0 - at->y, rect->x1 - at->x, rect->y1 - at->y}, alpha);
    const auto point = pointArgument(machine, other);
    if (!point)
        return -3;
    // A point on a wholly transparent pixel never hits, whatever the threshold.
    const int x = point->x - at->x;
    const int y = point->y - at->y;
    return opaqueWithin(bitmap, {x, y, x + 1, y + 1}, std::max<std::uint32_t>(alpha, 1));
}

}

void installBitmapDataCopies(Machine& machine, Object* prototype)
{
    static constexpr NativeMethod kMethods[] = {
        {"copyPixels", copyPixels},
        {"copyChannel", copyChannel},
        {"merge", merge},
        {"paletteMap", paletteMap},
        {"threshold", threshold},
        {"pixelDissolve", pixelDissolve},
        {"compare", compare},
        {"hitTest", hitTest},
    };
    defineMethods(machine, prototype, kMethods);
}

}
