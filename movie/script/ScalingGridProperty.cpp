#include "movie/script/ScalingGridProperty.h"

#include <cmath>

#include "movie/display/Playhead.h"
#include "movie/script/ClipMethodSupport.h"
#include "movie/script/MovieHost.h"
#include "movie/script/NativeAccessors.h"
#include "movie/script/library/GeomLibrary.h"

namespace movie::script {

namespace {

constexpr double kTwips = 20;
// Past this a grid line lies nowhere a clip can reach.
constexpr double kMaxTwips = 1 << 28;

Value scalingGrid(Call& call)
{
    const auto clip = hostOf(call).clipOf(call.self);
    const auto& grid = clip ? clip->scalingGrid() : std::nullopt;
    if (!grid)
        return {};
    const Value args[] = {grid->xMin / kTwips, grid->yMin / kTwips, static_cast<double>(grid->width()) / kTwips,
                          static_cast<double>(grid->height()) / kTwips};
    return constructGeom(call.machine, "Rectangle", args);
}

std::optional<std::int32_t> twips(double pixels)
{
    const double value = std::round(pixels * kTwips);
    if (!(std::abs(value) <= kMaxTwips))
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A Rectangle sets the grid and undefined or null takes it away; anything else, or a
// rectangle that is not made of numbers, leaves it as it was.
Value setScalingGrid(Call& call)
{
    Machine& machine = call.machine;
    const Value given = call.arg(0);
    std::optional<Rect> grid;
    if (!given.isNullish()) {
        if (!machine.instanceOf(given, machine.get(geomPackage(machine), "Rectangle")))
            return {};
        const auto x = twips(field(machine, given, "x"));
        const auto y = twips(field(machine, given, "y"));
        const auto width = twips(field(machine, given, "width"));
        const auto height = twips(field(machine, given, "height"));
        if (!x || !y || !width || !height)
            return {};
        grid = Rect{*x, *x + *width, *y, *y + *height};
    }
    if (const auto clip = hostOf(call).clipOf(call.self))
        clip->setScalingGrid(grid);
    return {};
}

}

void installScalingGrid(Machine& machine)
{
    static constexpr NativeAccessor kGrid[] = {{"scale9Grid", scalingGrid, setScalingGrid, DontEnum | OnlyVersion8}};
    if (Object* clips = machine.get(machine.get(machine.realm().global, "MovieClip"), "prototype").asObject())
        defineAccessors(machine, clips, kGrid);
}

}
