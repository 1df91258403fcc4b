#include "movie/script/MovieClipMethods.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "movie/display/BitmapShape.h"
#include "movie/display/Playhead.h"
#include "movie/script/BitmapDataObject.h"
#include "movie/script/ClipMethodSupport.h"
#include "movie/script/MovieHost.h"
#include "movie/script/TextFieldObject.h"
#include "movie/script/library/Library.h"

namespace movie::script {

MovieHost& hostOf(Call& call)
{
    return static_cast<MovieHost&>(call.machine.host());
}

Object* targetOf(Call& call)
{
    // A clip's method applied to a button acts on the button's instance.
    Object* self = call.self.asObject();
    if (self && (self->kind() == ObjectKind::Clip || self->kind() == ObjectKind::Button))
        return self;
    return call.self.isUndefined() ? hostOf(call).runningTimeline() : nullptr;
}

std::shared_ptr<Playhead> playheadOf(Call& call)
{
    return hostOf(call).clipOf(targetOf(call));
}

std::shared_ptr<Playhead> clipArgument(Call& call, const Value& value)
{
    if (value.isString())
        return hostOf(call).clipOf(hostOf(call).resolveTarget(targetOf(call), value.string()->view()));
    return hostOf(call).clipOf(value);
}

std::optional<int> listDepth(Call& call, std::size_t index)
{
    // Depths wrap as 32-bit integers; the list keeps them in an int, so the far ones are cut.
    const double depth = call.machine.toNumber(call.arg(index));
    if (!std::isfinite(depth))
        return std::nullopt;
    const std::int64_t wrapped = std::int64_t{toInt32(depth)} + kScriptDepthOrigin;
    return static_cast<int>(std::clamp<std::int64_t>(wrapped, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

namespace {

Value timelineAction(Call& call, MachineHost::TimelineAction action)
{
    hostOf(call).timelineAction(targetOf(call), action);
    return {};
}

// A label first; a number (or a string of one) is a frame from 1.
Value gotoAndShow(Call& call, bool play)
{
    Object* clip = targetOf(call);
    // An object names its frame by its text.
    Value frame = call.arg(0).isObject() ? Value(call.machine.toString(call.arg(0))) : call.arg(0);
    if (frame.isString()) {
        std::string_view text = frame.string()->view();
        // "target:frame" names another clip's frame.
        if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
            clip = hostOf(call).resolveTarget(clip, text.substr(0, colon));
            if (!clip)
                return {};
            text = text.substr(colon + 1);
            frame = Value(call.machine.string(std::string(text)));
        }
        if (hostOf(call).gotoLabel(clip, text, play))
            return {};
    }
    // Frame numbers wrap as 32-bit integers, and so does the step from 1-based to 0-based.
    const std::int32_t number = toInt32(call.machine.toNumber(frame));
    const auto index = static_cast<std::int32_t>(static_cast<std::uint32_t>(number) - 1u);
    hostOf(call).gotoFrame(clip, index, play);
    return {};
}

Value play(Call& call)
{
    return timelineAction(call, MachineHost::TimelineAction::Play);
}

Value stop(Call& call)
{
    return timelineAction(call, MachineHost::TimelineAction::Stop);
}

Value nextFrame(Call& call)
{
    return timelineAction(call, MachineHost::TimelineAction::NextFrame);
}

Value prevFrame(Call& call)
{
    return timelineAction(call, MachineHost::TimelineAction::PreviousFrame);
}

Value gotoAndPlay(Call& call)
{
    return gotoAndShow(call, true);
}

Value gotoAndStop(Call& call)
{
    return gotoAndShow(call, false);
}

Value createEmptyMovieClip(Call& call)
{
    const auto clip = playheadOf(call);
    const auto depth = listDepth(call, 1);
    if (!clip || !depth || call.args.empty())
        return {};
    return hostOf(call).createEmptyClip(*clip, call.machine.toStdString(call.arg(0)), *depth);
}

Value duplicateMovieClip(Call& call)
{
    const auto clip = playheadOf(call);
    if (!clip || call.args.empty())
        return {};
    const std::string name = call.machine.toStdString(call.arg(0));
    const auto depth = listDepth(call, 1);
    if (!depth)
        return {};
    ClipObject* copy = hostOf(call).duplicateClip(*clip, name, *depth);
    // The third argument's properties start the copy off.
    if (Object* init = call.arg(2).asObject(); copy && init)
        applyInitObject(call.machine, copy, init);
    return copy;
}

// A script's bitmap shown at a depth of the clip; later changes to its pixels show too.
Value attachBitmap(Call& call)
{
    const auto clip = playheadOf(call);
    auto image = liveBitmapOf(call.arg(0));
    const auto depth = listDepth(call, 1);
    if (!clip || !image || !depth)
        return {};
    const bool smoothing = call.machine.toBoolean(call.arg(3));
    clip->placeBitmap(hostOf(call).context(), *depth, std::make_shared<const Shape>(bitmapShape(std::move(image), smoothing)));
    return {};
}

Value attachMovie(Call& call)
{
    const auto clip = playheadOf(call);
    const auto depth = listDepth(call, 2);
    if (!clip || !depth || call.args.size() < 3 || *depth - kScriptDepthOrigin > kMaxScriptDepth)
        return {};
    const std::string symbol = call.machine.toStdString(call.arg(0));
    return hostOf(call).attachClip(*clip, symbol, call.machine.toStdString(call.arg(1)), *depth,
                                   call.arg(3).asObject());
}

// Everything is loaded once the movie plays: both give the bytes that define the clip.
Value bytesOfClip(Call& call)
{
    const auto clip = playheadOf(call);
    return clip ? Value(hostOf(call).bytesOf(*clip)) : Value();
}

// A text field's own removeTextField does the same, so the method serves fields too.
Value removeMovieClip(Call& call)
{
    if (const auto clip = playheadOf(call))
        hostOf(call).removeClip(*clip);
    else if (TextFieldObject* field = asTextField(call.self))
        hostOf(call).textFields().remove(*field);
    return {};
}

// Where a clip sits in its parent's display list.
std::optional<int> depthOf(const std::shared_ptr<Playhead>& clip)
{
    const auto parent = clip ? clip->parent() : nullptr;
    if (!parent)
        return std::nullopt;
    for (const auto& [depth, instance] : parent->displayList())
        if (instance.sprite.get() == clip.get())
            return depth;
    return std::nullopt;
}

Value getDepth(Call& call)
{
    const auto clip = playheadOf(call);
    if (const auto depth = depthOf(clip))
        return *depth - kScriptDepthOrigin;
    return clip && !clip->parent() ? Value(-kScriptDepthOrigin) : Value();
}

Value getNextHighestDepth(Call& call)
{
    const auto clip = playheadOf(call);
    if (!clip)
        return {};
    const auto& list = clip->displayList();
    const int highest = list.empty() ? 0 : list.rbegin()->first - kScriptDepthOrigin + 1;
    return std::max(0, highest);
}

Value getInstanceAtDepth(Call& call)
{
    const auto clip = playheadOf(call);
    const auto depth = listDepth(call, 0);
    if (!clip || !depth)
        return {};
    const auto found = clip->displayList().find(*depth);
    if (found == clip->displayList().end())
        return {};
    if (found->second.field)
        return hostOf(call).textFields().objectOf(*clip, found->second.field);
    // A shape is no object of its own: the platform answers with the clip it lies in.
    return hostOf(call).displayObjectOf(found->second.sprite ? *found->second.sprite : *clip);
}

// setMask(clip or path): null or undefined takes the mask away; false when nothing is named.
Value setMask(Call& call)
{
    const auto clip = playheadOf(call);
    if (!clip || call.args.empty())
        return {};
    if (call.arg(0).isNullish()) {
        clip->setMask(nullptr);
        return true;
    }
    MovieHost& host = hostOf(call);
    auto mask = host.clipOf(call.arg(0));
    // A path names the mask from the clip's parent, where its siblings are.
    if (const auto parent = clip->parent(); !mask && parent)
        mask = host.clipOf(host.resolveTarget(host.objectOf(*parent), call.machine.toString(call.arg(0))->view()));
    if (!mask)
        return false;
    clip->setMask(mask);
    return true;
}

// swapDepths(depth) or swapDepths(clip or path): the other clip must share the parent.
Value swapDepths(Call& call)
{
    const auto clip = playheadOf(call);
    const auto from = depthOf(clip);
    if (!from || call.arg(0).isUndefined())
        return {};
    std::optional<int> to;
    if (const TextFieldObject* field = asTextField(call.arg(0))) {
        if (field->parent() == clip->parent())
            to = field->depth();
    } else if (const auto other = clipArgument(call, call.arg(0))) {
        if (other->parent() == clip->parent())
            to = depthOf(other);
    } else if (const std::int32_t depth = toInt32(call.machine.toNumber(call.arg(0)));
               depth >= -kScriptDepthOrigin && depth <= kMaxScriptDepth) {
        to = depth + kScriptDepthOrigin;
    }
    if (to)
        clip->parent()->swapDepths(*from, *to);
    return {};
}

}

void applyInitObject(Machine& machine, Object* clip, Object* init)
{
    // Enumeration lists the newest first.
    const auto names = machine.enumerate(init);
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        machine.set(clip, *name, machine.get(init, *name));
}

void installMovieClipMethods(Machine& machine, Object* prototype)
{
    const NativeMethod methods[] = {
        {"play", play},
        {"stop", stop},
        {"nextFrame", nextFrame},
        {"prevFrame", prevFrame},
        {"gotoAndPlay", gotoAndPlay},
        {"gotoAndStop", gotoAndStop},
        {"getDepth", getDepth},
        {"getNextHighestDepth", getNextHighestDepth},
        {"getInstanceAtDepth", getInstanceAtDepth},
        {"setMask", setMask},
        {"swapDepths", swapDepths},
        {"createEmptyMovieClip", createEmptyMovieClip},
        {"duplicateMovieClip", duplicateMovieClip},
        {"attachMovie", attachMovie},
        {"attachBitmap", attachBitmap},
        {"getBytesLoaded", bytesOfClip},
        {"getBytesTotal", bytesOfClip},
        {"removeMovieClip", removeMovieClip},
    };
    defineMethods(machine, prototype, methods);
}

}
