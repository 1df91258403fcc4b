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

// Geometry comes out in whole twips.
double toPixels(double twips)
{
    return std::round(twips) / kTwips;
}

// An empty clip's box: this far out in every corner of its own space. Taken into another
// clip's space it goes through the platform's single-precision matrix, which rounds it.
Box noBounds(const Matrix* toSpace)
{
    constexpr double kFar = 0x7FFFFFF;
    if (!toSpace)
        return {kFar, kFar, kFar, kFar};
    const Point p = toSpace->apply({kFar, kFar});
    const double x = static_cast<float>(p.x);
    const double y = static_cast<float>(p.y);
    return {x, y, x, y};
}

Value boundsIn(Call& call)
{
    const auto clip = playheadOf(call);
    if (!clip)
        return {};
    Matrix toSpace;
    bool otherSpace = false;
    if (!call.args.empty()) {
        // Anything but a clip names one by its text, undefined included.
        auto space = hostOf(call).clipOf(call.arg(0));
        if (const String* path = space ? nullptr : call.machine.toString(call.arg(0)); path && !path->view().empty())
            space = clipArgument(call, path);
        Matrix fromRoot;
        if (!space || !clipToRoot(*space).invert(fromRoot))
            return {};
        toSpace = fromRoot * clipToRoot(*clip);
        otherSpace = space != clip;
    }
    Machine& machine = call.machine;
    const Box box = contentBounds(hostOf(call).movie(), *clip, toSpace).value_or(noBounds(otherSpace ? &toSpace : nullptr));
    Object* result = machine.newObject();
    const double corners[] = {toPixels(box.xMin), toPixels(box.xMax), toPixels(box.yMin), toPixels(box.yMax)};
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
    Matrix matrix = clipToStage(*clip);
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
    return contentBounds(host.movie(), clip, clipToStage(clip));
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
        return timelineContains(host.movie(), *clip, clipToStage(*clip), point);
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
