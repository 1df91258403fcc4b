#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "movie/script/FilterFieldSupport.h"
#include "movie/script/library/GeomLibrary.h"

namespace movie::script {

namespace {

// A coordinate as a machine integer: what is not a number, or does not fit, is the lowest.
std::int32_t pointCoordinate(double value)
{
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    const double whole = std::trunc(value);
    return whole >= kLowest && whole <= kHighest ? static_cast<std::int32_t>(whole) : std::numeric_limits<std::int32_t>::min();
}

// By DisplacementMode.
constexpr std::array<const char*, 4> kModeNames = {"wrap", "clamp", "ignore", "color"};

}

Value getMapBitmap(Call& call)
{
    const DisplacementMapFilter* filter = kindOf<DisplacementMapFilter>(call);
    return filter ? filter->mapBitmap : Value();
}

// Only a BitmapData is taken.
Value setMapBitmap(Call& call)
{
    Machine& machine = call.machine;
    const Value bitmap = call.arg(0);
    const Value bitmapClass = machine.get(flashPackage(machine, "display"), "BitmapData");
    if (!bitmap.isObject() || !machine.instanceOf(bitmap, bitmapClass))
        return {};
    if (DisplacementMapFilter* filter = kindOf<DisplacementMapFilter>(call))
        filter->mapBitmap = bitmap;
    return {};
}

Value getMapPoint(Call& call)
{
    const DisplacementMapFilter* filter = kindOf<DisplacementMapFilter>(call);
    return filter ? newPoint(call.machine, static_cast<double>(filter->mapX), static_cast<double>(filter->mapY)) : Value();
}

// Both coordinates are converted even when the first one's conversion throws; the point
// is kept, and then the first error goes on. A point lacking either coordinate is the origin.
Value setMapPoint(Call& call)
{
    Machine& machine = call.machine;
    const Value point = call.arg(0);
    const Value x = machine.get(point, "x");
    const Value y = machine.get(point, "y");
    std::optional<Thrown> error;
    const auto convert = [&](const Value& value) {
        try {
            return machine.toNumber(value);
        } catch (Thrown& thrown) {
            if (!error)
                error = thrown;
            return std::numeric_limits<double>::quiet_NaN();
        }
    };
    const double across = convert(x);
    const double down = convert(y);
    if (DisplacementMapFilter* filter = kindOf<DisplacementMapFilter>(call)) {
        const bool whole = !x.isUndefined() && !y.isUndefined();
        filter->mapX = whole ? pointCoordinate(across) : 0;
        filter->mapY = whole ? pointCoordinate(down) : 0;
    }
    if (error)
        throw *error;
    return {};
}

Value getMode(Call& call)
{
    const DisplacementMapFilter* filter = kindOf<DisplacementMapFilter>(call);
    return filter ? Value(call.machine.atom(kModeNames[static_cast<std::size_t>(filter->mode)])) : Value();
}

// A name it does not know, in any other case too, means wrap.
Value setMode(Call& call)
{
    const std::string name = call.machine.toStdString(call.arg(0));
    const auto found = std::find(kModeNames.begin(), kModeNames.end(), name);
    if (DisplacementMapFilter* filter = kindOf<DisplacementMapFilter>(call))
        filter->mode = found == kModeNames.end() ? DisplacementMode::Wrap
                                                 : static_cast<DisplacementMode>(found - kModeNames.begin());
    return {};
}

}
