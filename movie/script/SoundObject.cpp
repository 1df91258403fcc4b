#include "movie/script/SoundObject.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "movie/display/Playhead.h"
#include "movie/script/ClipMethodSupport.h"
#include "movie/script/MovieHost.h"
#include "movie/script/SoundLoading.h"
#include "movie/script/SoundState.h"
#include "movie/script/library/Library.h"
#include "movie/script/library/NativeConstruct.h"
#include "movie/sound/SoundPlayer.h"

namespace movie::script {

namespace {

SoundChannels& channelsOf(Call& call)
{
    return hostOf(call).sounds();
}

SoundOwner ownerOf(Call& call, const SoundState& state)
{
    return soundOwner(hostOf(call), call.machine.currentTimeline(), state);
}

SoundTransform* transformOf(Call& call)
{
    const SoundState* state = soundStateOf(call.self);
    const SoundOwner owner = state ? ownerOf(call, *state) : SoundOwner{};
    return owner.found ? &channelsOf(call).transform(owner.clip.get()) : nullptr;
}

// Whole numbers as the platform's sound methods take them: a missing value is 0, and NaN
// or what lies outside 32 bits is the lowest 32-bit number.
std::int32_t soundInteger(Call& call, std::size_t index)
{
    if (call.arg(index).isUndefined())
        return 0;
    const double number = call.machine.toNumber(call.arg(index));
    constexpr double kLimit = 2147483648.0;
    if (std::isnan(number) || number >= kLimit || number < -kLimit)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(number);
}

std::int32_t wrapped(std::int64_t number)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
}

// The pan the transform amounts to: how far one side was turned down from 100.
std::int32_t panOf(const SoundTransform& transform)
{
    if (transform.leftToLeft != 100)
        return wrapped(100 - std::abs(std::int64_t{transform.leftToLeft}));
    return wrapped(std::abs(std::int64_t{transform.rightToRight}) - 100);
}

Value construct(Call& call)
{
    Machine& machine = call.machine;
    Object* self = call.self.asObject();
    Object* prototype = machine.get(call.callee, "prototype").asObject();
    // Without `new`, only a subclass's super() makes a sound of `this`.
    if (!self || self == machine.realm().global || (!call.constructing && !inheritsFrom(self, prototype)))
        return {};
    auto* state = machine.heap().make<SoundState>();
    const Value target = call.arg(0);
    if (hostOf(call).clipOf(target))
        state->target = machine.string(hostOf(call).targetPath(target.asObject(), false));
    else if (!target.isNullish())
        state->target = machine.toString(target);
    self->primitive = state;
    return {};
}

Value getVolume(Call& call)
{
    const SoundTransform* transform = transformOf(call);
    return transform ? Value(transform->volume) : Value();
}

// Each setter converts its argument before it looks the transform up: a conversion may run
// a script, which may change the table the transform lives in.
Value setVolume(Call& call)
{
    const std::int32_t volume = soundInteger(call, 0);
    if (SoundTransform* transform = transformOf(call))
        transform->volume = volume;
    return {};
}

Value getPan(Call& call)
{
    const SoundTransform* transform = transformOf(call);
    return transform ? Value(panOf(*transform)) : Value();
}

Value setPan(Call& call)
{
    const std::int32_t pan = soundInteger(call, 0);
    SoundTransform* transform = transformOf(call);
    if (!transform)
        return {};
    transform->leftToLeft = pan >= 0 ? wrapped(100 - std::int64_t{pan}) : 100;
    transform->rightToRight = pan >= 0 ? 100 : wrapped(100 + std::int64_t{pan});
    transform->leftToRight = 0;
    transform->rightToLeft = 0;
    return {};
}

struct Channel {
    const char* name;
    std::int32_t SoundTransform::*field;
};

// In the order the platform makes them, which for-in lists backwards.
constexpr Channel kChannels[] = {
    {"ll", &SoundTransform::leftToLeft},
    {"lr", &SoundTransform::rightToLeft},
    {"rr", &SoundTransform::rightToRight},
    {"rl", &SoundTransform::leftToRight},
};

Value getTransform(Call& call)
{
    const SoundTransform* transform = transformOf(call);
    if (!transform)
        return {};
    const SoundTransform copy = *transform;
    Object* result = call.machine.newObject();
    for (const Channel& channel : kChannels)
        result->put(call.machine.atom(channel.name), copy.*channel.field);
    return result;
}

// Only the object's own fields count; each is a 32-bit integer as ToInt32 makes it.
Value setTransform(Call& call)
{
    Machine& machine = call.machine;
    Object* source = call.arg(0).asObject();
    if (!source || !transformOf(call))
        return {};
    for (const Channel& channel : kChannels) {
        const String* name = machine.atom(channel.name);
        if (!machine.hasOwnProperty(source, name))
            continue;
        const std::int32_t value = machine.toInt32(machine.get(source, name));
        // Looked up again: the conversion may have run a script.
        if (SoundTransform* transform = transformOf(call))
            transform->*channel.field = value;
    }
    return {};
}

std::optional<std::uint16_t> exportedSound(Call& call, const Value& name)
{
    MovieHost& host = hostOf(call);
    const auto id = host.exportedCharacter(call.machine.toStdString(name));
    return id && host.movie().sound(*id) ? id : std::nullopt;
}

double durationOf(const SoundDefinition& sound)
{
    return sound.format.rate > 0 ? std::round(sound.sampleCount * 1000.0 / sound.format.rate) : 0;
}

Value attachSound(Call& call)
{
    // A sound is attached only while its clip is there to hold it.
    SoundState* state = soundStateOf(call.self);
    const bool owned = state && ownerOf(call, *state).found;
    const auto id = owned && !call.args.empty() ? exportedSound(call, call.arg(0)) : std::nullopt;
    if (!id)
        return {};
    state->soundId = id;
    state->file.reset();
    state->durationMs = durationOf(*hostOf(call).movie().sound(*id));
    state->startedAt.reset();
    state->stoppedAt = 0;
    return {};
}

double positionOf(double now, const SoundState& state)
{
    if (!state.startedAt)
        return state.stoppedAt;
    if (now >= state.endsAt || state.durationMs <= 0)
        return state.durationMs;
    return std::fmod(now - *state.startedAt + state.offsetMs, state.durationMs);
}

Value start(Call& call)
{
    SoundState* state = soundStateOf(call.self);
    if (!state || (!state->playable() && !state->loading()))
        return {};
    const double offset = call.args.empty() ? 0 : call.machine.toNumber(call.arg(0));
    const double loops = call.args.size() < 2 ? 1 : call.machine.toNumber(call.arg(1));
    // A file on its way plays once it is there.
    if (!state->playable()) {
        if (state->waitingStarts.size() < SoundState::kMaxWaitingStarts)
            state->waitingStarts.push_back({offset, loops});
        return {};
    }
    const SoundOwner owner = ownerOf(call, *state);
    if (owner.found)
        playSound(hostOf(call), call.self.asObject(), *state, owner, offset, loops);
    return {};
}

void stopState(Call& call, SoundState& state)
{
    if (!state.startedAt)
        return;
    state.stoppedAt = positionOf(call.machine.host().now(), state);
    state.startedAt.reset();
}

// That sound stops wherever it plays.
void stopNamed(Call& call, SoundState& state, std::uint16_t id)
{
    if (state.soundId == id)
        stopState(call, state);
    SoundChannels& channels = channelsOf(call);
    channels.stoppedSound(id);
    if (SoundPlayer* player = channels.player())
        player->stopSound(id);
}

// Every sound of the clip, or of the whole movie for its Sound.
void stopOwned(Call& call, SoundState& state, const SoundOwner& owner)
{
    stopState(call, state);
    SoundChannels& channels = channelsOf(call);
    SoundPlayer* player = channels.player();
    if (!owner.clip) {
        channels.stoppedChannel(std::nullopt);
        if (player)
            player->stopEventSounds();
        return;
    }
    const std::uint64_t channel = channels.channel(owner.clip.get());
    channels.stoppedChannel(channel);
    if (player)
        player->stopChannel(channel);
}

Value stop(Call& call)
{
    SoundState* state = soundStateOf(call.self);
    const SoundOwner owner = state ? ownerOf(call, *state) : SoundOwner{};
    if (!owner.found)
        return {};
    if (call.args.empty())
        stopOwned(call, *state, owner);
    else if (const auto id = exportedSound(call, call.arg(0)))
        stopNamed(call, *state, *id);
    return {};
}

Value getDuration(Call& call)
{
    const SoundState* state = soundStateOf(call.self);
    return state && state->hasSound() ? Value(state->durationMs) : Value();
}

Value getPosition(Call& call)
{
    const SoundState* state = soundStateOf(call.self);
    return state && state->hasSound() ? Value(positionOf(call.machine.host().now(), *state)) : Value();
}

Value nothing(Call&)
{
    return {};
}

constexpr NativeMethod kMethods[] = {
    {"getPan", getPan},       {"getTransform", getTransform}, {"getVolume", getVolume},
    {"setPan", setPan},       {"setTransform", setTransform}, {"setVolume", setVolume},
    {"stop", stop},           {"attachSound", attachSound},   {"start", start},
};

constexpr NativeMethod kVersion6Methods[] = {
    {"getDuration", getDuration},
    {"setDuration", nothing},
    {"getPosition", getPosition},
    {"setPosition", nothing},
    {"loadSound", loadSound},
    {"getBytesLoaded", getBytesLoaded},
    {"getBytesTotal", getBytesTotal},
};

// duration, position and id3 read through the prototype. Until the movie first asks for a
// sound file, a script's own value of the same name hides them until it is deleted; from
// then on what a script sets is dropped, as on the platform.
template <std::size_t Index>
Value shadow(Call& call)
{
    static constexpr const char* kNames[] = {"duration", "position", "id3"};
    Object* self = call.self.asObject();
    if (self && !hostOf(call).sounds().loadAsked())
        self->put(call.machine.atom(kNames[Index]), call.arg(0));
    return {};
}

void defineShadowed(Machine& machine, Object* prototype, const char* name, Native getter, Native setter)
{
    Property& property = prototype->put(machine.atom(name), Value(), DontEnum);
    property.makeAccessor(machine.newNative(getter), machine.newNative(setter));
}

}

SoundState* soundStateOf(const Value& value)
{
    const Object* object = value.asObject();
    Object* slot = object ? object->primitive.asObject() : nullptr;
    return slot && slot->kind() == ObjectKind::Other ? dynamic_cast<SoundState*>(slot) : nullptr;
}

SoundOwner soundOwner(MovieHost& host, Object* from, const SoundState& state)
{
    if (!state.target)
        return {true, nullptr};
    // A relative path starts where tellTarget's would.
    auto clip = host.clipOf(host.resolveTarget(from ? from : host.runningTimeline(), state.target->view()));
    return {clip != nullptr, std::move(clip)};
}

void playSound(MovieHost& host, Object* sound, SoundState& state, const SoundOwner& owner, double offset,
               double loopsWanted)
{
    const auto loops = static_cast<std::uint16_t>(std::isfinite(loopsWanted) ? std::clamp(loopsWanted, 1.0, 65535.0) : 1);
    const double offsetMs = std::isfinite(offset) ? std::clamp(offset * 1000, 0.0, state.durationMs) : 0;
    SoundChannels& channels = host.sounds();
    const std::uint64_t channel = channels.channel(owner.clip.get());
    const double now = host.now();
    state.startedAt = now;
    state.offsetMs = offsetMs;
    state.endsAt = now + state.durationMs * loops - offsetMs;
    channels.started({sound, state.playId(), channel, now, state.endsAt});
    SoundPlayer* player = channels.player();
    if (!player)
        return;
    SoundInfo info;
    info.inPoint = static_cast<std::uint32_t>(offsetMs * kOutputRate / 1000);
    info.loops = loops;
    if (state.file)
        player->startLoaded(state.loadedId, *state.file, info, channel);
    else
        player->startSound(*state.soundId, info, channel);
}

void installSound(Machine& machine)
{
    Object* prototype = machine.newObject();
    defineMethods(machine, prototype, kMethods);
    for (const NativeMethod& method : kVersion6Methods)
        machine.defineMethod(prototype, method.name, method.native, DontEnum | OnlyVersion6);
    defineShadowed(machine, prototype, "duration", getDuration, shadow<0>);
    defineShadowed(machine, prototype, "position", getPosition, shadow<1>);
    defineShadowed(machine, prototype, "id3", getId3, shadow<2>);
    Function* constructor = machine.newNative(construct);
    constructor->put(machine.atom("prototype"), prototype, DontEnum | DontDelete);
    prototype->put(machine.atom("constructor"), constructor, DontEnum);
    machine.realm().global->put(machine.atom("Sound"), constructor, DontEnum);
}

}
