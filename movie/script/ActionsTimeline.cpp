#include <cmath>
#include <limits>
#include <string>

#include "movie/script/Interpreter.h"

namespace movie::script {

namespace {

using TimelineAction = MachineHost::TimelineAction;

constexpr double kMaxFrames = 16000;

// The platform's trace breaks lines at every CR and every LF.
void traceLines(MachineHost& host, std::string_view text)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            host.trace(text.substr(start, i - start));
            start = i + 1;
        }
    }
    host.trace(text.substr(start));
}

}

void Interpreter::actionNextFrame()
{
    if (Object* target = pathBase())
        machine.host().timelineAction(target, TimelineAction::NextFrame);
}

void Interpreter::actionPreviousFrame()
{
    if (Object* target = pathBase())
        machine.host().timelineAction(target, TimelineAction::PreviousFrame);
}

void Interpreter::actionPlay()
{
    if (Object* target = pathBase())
        machine.host().timelineAction(target, TimelineAction::Play);
}

void Interpreter::actionStop()
{
    if (Object* target = pathBase())
        machine.host().timelineAction(target, TimelineAction::Stop);
}

void Interpreter::actionToggleQuality()
{
    machine.host().timelineAction(pathBase(), TimelineAction::ToggleQuality);
}

void Interpreter::actionStopSounds()
{
    machine.host().timelineAction(pathBase(), TimelineAction::StopSounds);
}

void Interpreter::actionGotoFrame()
{
    if (Object* target = pathBase())
        machine.host().gotoFrame(target, ActionReader(payload).u16(), false);
}

void Interpreter::actionGotoLabel()
{
    if (Object* target = pathBase())
        machine.host().gotoLabel(target, ActionReader(payload).string(), false);
}

void Interpreter::gotoFrameValue(const Value& frameValue, bool play, int bias)
{
    Object* clip = pathBase();
    // Anything but a number names its frame by its text: undefined goes to a label "undefined".
    if (!frameValue.isNumber() && !frameValue.isString()) {
        gotoFrameValue(Value(machine.toString(frameValue)), play, bias);
        return;
    }
    if (!frameValue.isString()) {
        // Only whole frame numbers go anywhere: 4.123 and NaN leave the clip where it is.
        const double number = machine.toNumber(frameValue);
        // Frame numbers wrap as 32-bit integers (4294967301 is frame 5).
        if (clip && std::isfinite(number) && number == std::trunc(number))
            gotoFrameFrom(clip, script::toInt32(number) - 1, bias, play);
        return;
    }
    std::string_view text = frameValue.string()->view();
    // "target:frame" names another clip's frame.
    if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        clip = resolvePath(text.substr(0, colon));
        text = text.substr(colon + 1);
    }
    if (!clip)
        return;
    const double number = stringToNumber(text, frame.version);
    if (std::isfinite(number) && !text.empty())
        gotoFrameFrom(clip, script::toInt32(number) - 1, bias, play);
    else if (bias == 0)
        machine.host().gotoLabel(clip, text, play);
    else if (const int labelled = machine.host().labelFrame(clip, text); labelled >= 0)
        gotoFrameFrom(clip, labelled, bias, play);
}

void Interpreter::gotoFrameFrom(Object* clip, int frameIndex, int bias, bool play)
{
    // The scene's bias counts from the frame.
    const std::int64_t wanted = std::int64_t{frameIndex} + bias;
    if (wanted >= 0)
        machine.host().gotoFrame(clip, static_cast<int>(std::min<std::int64_t>(wanted, INT32_MAX)), play);
}

void Interpreter::actionGotoFrame2()
{
    ActionReader reader(payload);
    const std::uint8_t flags = reader.u8();
    const int bias = (flags & 2) ? reader.u16() : 0;
    gotoFrameValue(pop(), (flags & 1) != 0, bias);
}

void Interpreter::actionCall()
{
    const Value frameValue = pop();
    if (Object* target = pathBase())
        machine.host().callFrame(target, machine.toString(frameValue)->view());
    stopIfTimelineRemoved();
}

void Interpreter::setTargetTo(Object* target)
{
    // A target that names no clip leaves none: the properties of the target "" are then
    // undefined, while names and timeline actions fall back to the root (pathBase).
    frame.target = target;
}

void Interpreter::actionSetTarget()
{
    const std::string_view path = ActionReader(payload).string();
    setTargetTo(path.empty() ? frame.timeline : machine.host().resolveTarget(frame.timeline, path));
}

void Interpreter::actionSetTarget2()
{
    const Value target = pop();
    MachineHost& host = machine.host();
    // A clip stands for its path: of two clips of one name, the path finds the first.
    if (Object* object = target.asObject(); object && object->kind() == ObjectKind::Clip) {
        const std::string path = host.targetPath(object, false);
        setTargetTo(path.empty() ? nullptr : host.resolveTarget(frame.timeline, path));
        return;
    }
    const std::string_view path = machine.toString(target)->view();
    setTargetTo(path.empty() ? frame.timeline : host.resolveTarget(frame.timeline, path));
}

bool Interpreter::frameLoaded(double wanted, double highest)
{
    // Once a clip has loaded all its frames, every frame counts as loaded, even past its
    // end: up to `highest`, the 16000 frames a movie may have.
    Object* target = pathBase();
    if (!target)
        return false;
    const int loaded = machine.host().framesLoaded(target);
    if (loaded >= machine.host().totalFrames(target))
        return !(wanted > highest);
    return wanted < loaded;
}

void Interpreter::actionWaitForFrame()
{
    ActionReader reader(payload);
    const int wanted = reader.u16();
    const int skip = reader.u8();
    if (!frameLoaded(wanted, kMaxFrames))
        skipActions(skip);
}

void Interpreter::actionWaitForFrame2()
{
    const int skip = ActionReader(payload).u8();
    // Only a whole frame number can be waited for; anything else (a label, NaN, 2.5) and the
    // frames before the first count as loaded. Numbers wrap as 32-bit integers.
    const double number = machine.toNumber(pop());
    if (!std::isfinite(number) || number != std::trunc(number))
        return;
    const auto index = static_cast<std::int32_t>(static_cast<std::uint32_t>(script::toInt32(number)) - 1u);
    if (index >= 0 && !frameLoaded(index, kMaxFrames))
        skipActions(skip);
}

namespace {

// The clip properties the actions number, 0 (_x) to 21 (_ymouse); -1 for anything else.
int propertyIndex(Machine& machine, const Value& value)
{
    const double index = std::trunc(machine.toNumber(value));
    return index >= 0 && index < 22 ? static_cast<int>(index) : -1;
}

}

void Interpreter::actionGetProperty()
{
    const int index = propertyIndex(machine, pop());
    Object* clip = resolveTarget(pop());
    push(clip && index >= 0 ? machine.host().getProperty(clip, index) : Value());
}

void Interpreter::actionSetProperty()
{
    const Value value = pop();
    const int index = propertyIndex(machine, pop());
    Object* clip = resolveTarget(pop());
    if (clip && index >= 0)
        machine.host().setProperty(clip, index, value);
}

void Interpreter::actionCloneSprite()
{
    const int depth = machine.toInt32(pop());
    const String* name = machine.toString(pop());
    if (Object* source = resolveTarget(pop()))
        machine.host().cloneSprite(source, name->view(), depth);
}

void Interpreter::actionRemoveSprite()
{
    if (Object* clip = resolveTarget(pop()))
        machine.host().removeSprite(clip);
}

void Interpreter::actionStartDrag()
{
    Object* clip = resolveTarget(pop());
    const bool lockCenter = machine.toBoolean(pop());
    const bool constrained = machine.toBoolean(pop());
    double bounds[4] = {};
    if (constrained) {
        for (int i = 3; i >= 0; --i)
            bounds[i] = machine.toNumber(pop());
    }
    if (clip)
        machine.host().startDrag(clip, lockCenter, constrained ? bounds : nullptr);
}

void Interpreter::actionEndDrag()
{
    machine.host().stopDrag();
}

void Interpreter::actionTrace()
{
    const Value value = pop();
    // Every version prints undefined by name here, even those where it converts to "".
    if (value.isUndefined())
        machine.host().trace("undefined");
    else
        traceLines(machine.host(), machine.toString(value)->view());
}

void Interpreter::actionGetTime()
{
    push(std::floor(machine.host().now()));
}

void Interpreter::actionRandomNumber()
{
    const double limit = machine.toInteger(pop());
    // xorshift64: quick, and the same sequence on every platform.
    std::uint64_t& state = impl.randomState;
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    push(limit > 0 ? std::floor(static_cast<double>(state % (1ULL << 53)) / 9007199254740992.0 * limit) : 0.0);
}

void Interpreter::actionGetUrl()
{
    ActionReader reader(payload);
    const std::string_view url = reader.string();
    const std::string_view target = reader.string();
    machine.host().getUrl(pathBase(), url, target, 0);
}

void Interpreter::actionGetUrl2()
{
    // The flags byte goes to the host whole.
    const std::uint8_t flags = ActionReader(payload).u8();
    const String* target = machine.toString(pop());
    const String* url = machine.toString(pop());
    machine.host().getUrl(pathBase(), url->view(), target->view(), flags);
}

}
