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

// Anything but a clip names one by its text, undefined included; an empty text names none.
std::shared_ptr<Playhead> namedClip(Call& call, const Value& value)
{
    if (auto clip = hostOf(call).clipOf(value))
        return clip;
    const String* path = call.machine.toString(value);
    return path && !path->view().empty() ? clipArgument(call, path) : nullptr;
}

Value boundsIn(Call& call)
{
    const auto clip = playheadOf(call);
    if (!clip)
        return {};
    Matrix toSpace;
    bool otherSpace = false;
    if (!call.args.empty()) {
        const auto space = namedClip(call, call.arg(0));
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

// A coordinate of a point object: its own number only, never one its prototypes lend it.
std::optional<double> ownCoordinate(Machine& machine, Object* point, const char* name)
{
    const String* atom = machine.atom(name);
    if (!point->findOwn(atom, machine.caseSensitive()))
        return std::nullopt;
    const Value value = machine.get(point, atom);
    return value.isNumber() ? std::optional(value.number()) : std::nullopt;
}

// Moves the point object's x and y, when both are numbers, through `matrix` (in twips).
Value movePoint(Call& call, bool toGlobal)
{
    const auto clip = playheadOf(call);
    Object* point = call.arg(0).asObject();
    if (!clip || !point)
        return {};
    Machine& machine = call.machine;
    const auto x = ownCoordinate(machine, point, "x");
    const auto y = ownCoordinate(machine, point, "y");
    if (!x || !y)
        return {};
    Matrix matrix = clipToStage(*clip);
    if (!toGlobal && !Matrix(matrix).invert(matrix))
        return {};
    const Point moved = matrix.apply({*x * kTwips, *y * kTwips});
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

// A clip's own mask (setMask) limits where it is hit; its children's masks do not.
bool shapesContain(MovieHost& host, const Playhead& clip, Point point)
{
    const auto mask = clip.mask();
    return timelineContains(host.movie(), clip, clipToStage(clip), point) &&
           (!mask || timelineContains(host.movie(), *mask, clipToStage(*mask), point));
}

// hitTest(x, y[, shapeFlag]) or hitTest(clip), by the boxes the clips have on the stage. The
// point is in the root's coordinates: the platform takes it onto the stage through where the
// root is placed, so a turned root widens the box around it but leaves the shapes as they were.
Value hitTest(Call& call)
{
    const auto clip = playheadOf(call);
    if (!clip || call.args.empty())
        return {};
    MovieHost& host = hostOf(call);
    const auto box = boxOnStage(host, *clip);
    if (call.args.size() == 1) {
        const auto other = namedClip(call, call.arg(0));
        const auto otherBox = other ? boxOnStage(host, *other) : std::nullopt;
        return box && otherBox && box->xMin <= otherBox->xMax && otherBox->xMin <= box->xMax &&
               box->yMin <= otherBox->yMax && otherBox->yMin <= box->yMax;
    }
    const Point point = rootToStage(*clip).apply(
        {call.machine.toNumber(call.arg(0)) * kTwips, call.machine.toNumber(call.arg(1)) * kTwips});
    if (call.machine.toBoolean(call.arg(2)))
        return shapesContain(host, *clip, point);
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
