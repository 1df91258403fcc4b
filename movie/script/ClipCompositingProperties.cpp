#include "movie/script/ClipCompositingProperties.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "movie/display/Playhead.h"
#include "movie/script/ClipMethodSupport.h"
#include "movie/script/DisplayProperties.h"
#include "movie/script/MovieHost.h"
#include "movie/script/NativeAccessors.h"

namespace movie::script {

namespace {

// By mode, in the files' numbering from 1.
constexpr std::array<std::string_view, kBlendModeCount> kModeNames = {
    "normal", "layer",    "multiply", "screen", "lighten", "darken",  "difference",
    "add",    "subtract", "invert",   "alpha",  "erase",   "overlay", "hardlight",
};

Instance* instanceOf(Call& call)
{
    const auto clip = hostOf(call).clipOf(call.self);
    return clip ? ownInstance(*clip) : nullptr;
}

Value blendMode(Call& call)
{
    const Instance* instance = instanceOf(call);
    if (!instance)
        return {};
    return call.machine.atom(kModeNames[static_cast<std::size_t>(instance->blendMode) - 1]);
}

Value setBlendMode(Call& call)
{
    Instance* instance = instanceOf(call);
    if (const auto mode = instance ? blendModeOf(call.machine, call.arg(0)) : std::nullopt)
        instance->blendMode = *mode;
    return {};
}

Value cacheAsBitmap(Call& call)
{
    const Instance* instance = instanceOf(call);
    return instance ? Value(instance->cacheAsBitmap) : Value();
}

Value setCacheAsBitmap(Call& call)
{
    if (Instance* instance = instanceOf(call))
        instance->cacheAsBitmap = call.machine.toBoolean(call.arg(0));
    return {};
}

Value opaqueBackground(Call& call)
{
    const Instance* instance = instanceOf(call);
    if (!instance || !instance->opaqueBackground)
        return {};
    return Value(static_cast<double>(*instance->opaqueBackground));
}

// Undefined and null take the background away; anything else is a colour as 0xRRGGBB.
Value setOpaqueBackground(Call& call)
{
    Instance* instance = instanceOf(call);
    if (!instance)
        return {};
    const Value value = call.arg(0);
    if (value.isNullish())
        instance->opaqueBackground.reset();
    else
        instance->opaqueBackground = toUint32(call.machine.toNumber(value)) & 0xFFFFFFu;
    return {};
}

constexpr std::uint32_t kHidden = DontEnum | OnlyVersion8;
constexpr NativeAccessor kAccessors[] = {
    {"blendMode", blendMode, setBlendMode, kHidden},
    {"opaqueBackground", opaqueBackground, setOpaqueBackground, kHidden},
    {"cacheAsBitmap", cacheAsBitmap, setCacheAsBitmap, kHidden},
};

}

std::optional<BlendMode> blendModeOf(Machine& machine, const Value& value)
{
    if (value.isNullish())
        return BlendMode::Normal;
    if (value.isNumber()) {
        const auto number = static_cast<std::uint8_t>(toUint32(value.number()));
        if (number < 1 || number > kBlendModeCount)
            return std::nullopt;
        return static_cast<BlendMode>(number);
    }
    if (!value.isString())
        return std::nullopt;
    const std::string text = machine.toStdString(value);
    for (std::size_t i = 0; i < kModeNames.size(); ++i)
        if (text == kModeNames[i])
            return static_cast<BlendMode>(i + 1);
    return std::nullopt;
}

void installClipCompositing(Machine& machine)
{
    Object* clips = machine.get(machine.get(machine.realm().global, "MovieClip"), "prototype").asObject();
    if (!clips)
        return;
    defineAccessors(machine, clips, kAccessors);
}

}
