#include "movie/script/ClipGeometryMethods.h"

#include <cmath>
#include <optional>

#include "movie/display/Bounds.h"
#include "movie/display/HitTest.h"
#include "movie/display/Playhead.h"
#include "movie/script/ClipMethodSupport.h"
#include "movie/script/DisplayProperties.h"
#include "movie/script/MovieHost.h"
#include "movie/script/library/Library.h"

namespace movie::script {

namespace {

constexpr double kTwips = 20;
// What an empty clip's bounds read, in every corner.
constexpr double kNoBounds = 0x7FFFFFF / kTwips;

// Geometry comes out in whole twips.
double toPixels(double twips)
{
    return std::round(twips) / kTwips;
}

Value boundsIn(Call& call)
{
    const auto clip = playheadOf(call);
    if (!clip)
        return {};
    Matrix toSpace;
    if (!call.args.empty()) {
        const auto space = clipArgument(call, call.arg(0));
        Matrix fromRoot;
        if (!space || !clipToRoot(*space).invert(fromRoot))
            return {};
        toSpace = fromRoot * clipToRoot(*clip);
    }
    Machine& machine = call.machine;
    const auto box = contentBounds(hostOf(call).movie(), *clip, toSpace);
    Object* result = machine.newObject();
    const double corners[] = {box ? toPixels(box->xMin) : kNoBounds, box ? toPixels(box->xMax) : kNoBounds,
                              box ? toPixels(box->yMin) : kNoBounds, box ? toPixels(box->yMax) : kNoBounds};
    const char* names[] = {"xMin", "xMax", "yMin", "yMax"};
    for (int i = 0; i < 4; ++i)
        machine.set(result, machine.atom(names[i]), corners[i]);
    return result;
}

// Moves the point object's x and y, when both are numbers, through `matrix` (in twips).
Value movePoint(Call& call, bool toGlobal)
{
    const auto clip = playheadOf(call);
    Object* point = call.arg(0).asObject();
    if (!clip || !point)
        return {};
    Machine& machine = call.machine;
    const Value x = machine.get(point, machine.atom("x"));
    const Value y = machine.get(point, machine.atom("y"));
    if (!x.isNumber() || !y.isNumber())
        return {};
    Matrix matrix = clipToRoot(*clip);
    if (!toGlobal && !Matrix(matrix).invert(matrix))
        return {};
    const Point moved = matrix.apply({x.number() * kTwips, y.number() * kTwips});
    machine.set(point, machine.atom("x"), toPixels(moved.x));
    machine.set(point, machine.atom("y"), toPixels(moved.y));
    return {};
}

Value localToGlobal(Call& call)
{
    return movePoint(call, true);
}

Value globalToLocal(Call& call)
{
    return movePoint(call, false);
}

std::optional<Box> boxOnStage(MovieHost& host, const Playhead& clip)
{
    return contentBounds(host.movie(), clip, clipToRoot(clip));
}

// hitTest(x, y[, shapeFlag]) with a point of the stage, or hitTest(clip) by the boxes.
Value hitTest(Call& call)
{
    const auto clip = playheadOf(call);
    if (!clip || call.args.empty())
        return {};
    MovieHost& host = hostOf(call);
    const auto box = boxOnStage(host, *clip);
    if (call.args.size() == 1) {
        const auto other = clipArgument(call, call.arg(0));
        const auto otherBox = other ? boxOnStage(host, *other) : std::nullopt;
        return box && otherBox && box->xMin <= otherBox->xMax && otherBox->xMin <= box->xMax &&
               box->yMin <= otherBox->yMax && otherBox->yMin <= box->yMax;
    }
    const Point point{call.machine.toNumber(call.arg(0)) * kTwips, call.machine.toNumber(call.arg(1)) * kTwips};
    if (call.machine.toBoolean(call.arg(2)))
        return timelineContains(host.movie(), *clip, clipToRoot(*clip), point);
    return box && point.x >= box->xMin && point.x <= box->xMax && point.y >= box->yMin && point.y <= box->yMax;
}

}

void installClipGeometryMethods(Machine& machine, Object* prototype)
{
    const NativeMethod methods[] = {
        {"getBounds", boundsIn},
        {"getRect", boundsIn},
        {"localToGlobal", localToGlobal},
        {"globalToLocal", globalToLocal},
        {"hitTest", hitTest},
    };
    defineMethods(machine, prototype, methods);
}

}
