#include "movie/script/FilterFields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

#include "movie/script/FilterFieldSupport.h"

namespace movie::script {

namespace {

// Where each kind keeps a field, or null for kinds without it.
using Distance = decltype([](auto& f) -> double* { if constexpr (requires { f.distance; }) return &f.distance; else return nullptr; });
using Angle = decltype([](auto& f) -> double* { if constexpr (requires { f.angle; }) return &f.angle; else return nullptr; });
using Strength = decltype([](auto& f) -> double* { if constexpr (requires { f.strength; }) return &f.strength; else return nullptr; });
using BlurX = decltype([](auto& f) -> double* { if constexpr (requires { f.blur; }) return &f.blur.x; else return nullptr; });
using BlurY = decltype([](auto& f) -> double* { if constexpr (requires { f.blur; }) return &f.blur.y; else return nullptr; });
using Quality = decltype([](auto& f) -> int* { if constexpr (requires { f.blur; }) return &f.blur.passes; else return nullptr; });
using Inner = decltype([](auto& f) -> bool* { if constexpr (requires { f.inner; }) return &f.inner; else return nullptr; });
using Knockout = decltype([](auto& f) -> bool* { if constexpr (requires { f.knockout; }) return &f.knockout; else return nullptr; });
// A convolution's default colour is its colour.
using MainColor = decltype([](auto& f) -> Rgba* {
    if constexpr (requires { f.defaultColor; })
        return &f.defaultColor;
    else if constexpr (requires { f.color; })
        return &f.color;
    else
        return nullptr;
});

// A field of one kind only.
template <typename Kind, auto member>
struct Own {
    using Field = std::remove_reference_t<decltype(std::declval<Kind&>().*member)>;
    Field* operator()(auto& f) const
    {
        if constexpr (std::is_same_v<std::decay_t<decltype(f)>, Kind>)
            return &(f.*member);
        else
            return nullptr;
    }
};

using Divisor = Own<ConvolutionFilter, &ConvolutionFilter::divisor>;
using Bias = Own<ConvolutionFilter, &ConvolutionFilter::bias>;
using Clamp = Own<ConvolutionFilter, &ConvolutionFilter::clamp>;
using PreserveAlpha = Own<ConvolutionFilter, &ConvolutionFilter::preserveAlpha>;
using Columns = Own<ConvolutionFilter, &ConvolutionFilter::columns>;
using Rows = Own<ConvolutionFilter, &ConvolutionFilter::rows>;
using ComponentX = Own<DisplacementMapFilter, &DisplacementMapFilter::componentX>;
using ComponentY = Own<DisplacementMapFilter, &DisplacementMapFilter::componentY>;
using ScaleX = Own<DisplacementMapFilter, &DisplacementMapFilter::scaleX>;
using ScaleY = Own<DisplacementMapFilter, &DisplacementMapFilter::scaleY>;
using HighlightColor = Own<BevelFilter, &BevelFilter::highlightColor>;
using ShadowColor = Own<BevelFilter, &BevelFilter::shadowColor>;

template <typename Field>
Value getField(Call& call)
{
    return readWith(call, [](auto& f) -> Value {
        const auto* slot = Field{}(f);
        if (!slot)
            return {};
        if constexpr (std::is_same_v<std::decay_t<decltype(*slot)>, bool>)
            return *slot;
        else
            return static_cast<double>(*slot);
    });
}

// The argument is converted before the filter is looked at: converting may run a script.
template <typename Field, auto convert>
Value setField(Call& call)
{
    const auto value = convert(call.machine, call.arg(0));
    writeWith(call, [&](auto& f) {
        if (auto* slot = Field{}(f))
            *slot = value;
    });
    return {};
}

double number(Machine& machine, const Value& value)
{
    return machine.toNumber(value);
}

// Blur sizes and strengths.
double upTo255(Machine& machine, const Value& value)
{
    return std::clamp(machine.toNumber(value), 0.0, 255.0);
}

double displacementScale(Machine& machine, const Value& value)
{
    return std::clamp(machine.toNumber(value), -65535.0, 65535.0);
}

// Quality is the number of box blurs in a row.
int passes(Machine& machine, const Value& value)
{
    return std::clamp(machine.toInt32(value), 0, 15);
}

std::int32_t integer(Machine& machine, const Value& value)
{
    return machine.toInt32(value);
}

bool flag(Machine& machine, const Value& value)
{
    return machine.toBoolean(value);
}

// Angles are kept in radians and shown in degrees; a setter takes whole turns off.
double radians(Machine& machine, const Value& value)
{
    return std::fmod(machine.toNumber(value), 360.0) * std::numbers::pi / 180;
}

Value getAngle(Call& call)
{
    return readWith(call, [](auto& f) -> Value {
        const double* slot = Angle{}(f);
        return slot ? Value(*slot * 180 / std::numbers::pi) : Value();
    });
}

template <typename Slot>
Value getColor(Call& call)
{
    return readWith(call, [](auto& f) -> Value {
        const Rgba* color = Slot{}(f);
        return color ? Value(static_cast<double>(color->r << 16 | color->g << 8 | color->b)) : Value();
    });
}

template <typename Slot>
Value setColor(Call& call)
{
    const std::uint32_t rgb = toUint32(call.machine.toNumber(call.arg(0)));
    writeWith(call, [&](auto& f) {
        if (Rgba* color = Slot{}(f)) {
            color->r = static_cast<std::uint8_t>(rgb >> 16);
            color->g = static_cast<std::uint8_t>(rgb >> 8);
            color->b = static_cast<std::uint8_t>(rgb);
        }
    });
    return {};
}

template <typename Slot>
Value getAlpha(Call& call)
{
    return readWith(call, [](auto& f) -> Value {
        const Rgba* color = Slot{}(f);
        return color ? Value(color->a / 255.0) : Value();
    });
}

// A single colour's alpha keeps whole 1/255 steps, rounded down.
template <typename Slot>
Value setAlpha(Call& call)
{
    const double alpha = call.machine.toNumber(call.arg(0));
    const auto level = static_cast<std::uint8_t>(std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0) * 255);
    writeWith(call, [&](auto& f) {
        if (Rgba* color = Slot{}(f))
            color->a = level;
    });
    return {};
}

DropShadowFilter* dropShadowOf(Call& call)
{
    FilterState* state = filterStateOf(call.self);
    return state ? std::get_if<DropShadowFilter>(&state->filter) : nullptr;
}

Value getHideObject(Call& call)
{
    const DropShadowFilter* shadow = dropShadowOf(call);
    return shadow ? Value(!shadow->compositeSource) : Value();
}

Value setHideObject(Call& call)
{
    const bool hidden = call.machine.toBoolean(call.arg(0));
    if (DropShadowFilter* shadow = dropShadowOf(call))
        shadow->compositeSource = !hidden;
    return {};
}

Value getType(Call& call)
{
    return readWith(call, [&](auto& f) -> Value {
        if constexpr (requires { f.onTop; })
            return call.machine.atom(f.onTop ? "full" : f.inner ? "inner" : "outer");
        return {};
    });
}

// A name other than "inner" and "outer", as written, means full.
Value setType(Call& call)
{
    const std::string type = call.machine.toStdString(call.arg(0));
    writeWith(call, [&](auto& f) {
        if constexpr (requires { f.onTop; }) {
            f.inner = type == "inner";
            f.onTop = type != "inner" && type != "outer";
        }
    });
    return {};
}

constexpr FilterField kDistance{"distance", getField<Distance>, setField<Distance, number>};
constexpr FilterField kAngle{"angle", getAngle, setField<Angle, radians>};
constexpr FilterField kColor{"color", getColor<MainColor>, setColor<MainColor>};
constexpr FilterField kAlpha{"alpha", getAlpha<MainColor>, setAlpha<MainColor>};
constexpr FilterField kQuality{"quality", getField<Quality>, setField<Quality, passes>};
constexpr FilterField kInner{"inner", getField<Inner>, setField<Inner, flag>};
constexpr FilterField kKnockout{"knockout", getField<Knockout>, setField<Knockout, flag>};
constexpr FilterField kBlurX{"blurX", getField<BlurX>, setField<BlurX, upTo255>};
constexpr FilterField kBlurY{"blurY", getField<BlurY>, setField<BlurY, upTo255>};
constexpr FilterField kStrength{"strength", getField<Strength>, setField<Strength, upTo255>};
constexpr FilterField kType{"type", getType, setType};

constexpr FilterField kDropShadowFields[] = {
    kDistance, kAngle, kColor, kAlpha, kQuality, kInner, kKnockout, kBlurX, kBlurY, kStrength,
    {"hideObject", getHideObject, setHideObject},
};

constexpr FilterField kBlurFields[] = {kBlurX, kBlurY, kQuality};

constexpr FilterField kGlowFields[] = {kColor, kAlpha, kQuality, kInner, kKnockout, kBlurX, kBlurY, kStrength};

constexpr FilterField kBevelFields[] = {
    kDistance,
    kAngle,
    {"highlightColor", getColor<HighlightColor>, setColor<HighlightColor>},
    {"highlightAlpha", getAlpha<HighlightColor>, setAlpha<HighlightColor>},
    {"shadowColor", getColor<ShadowColor>, setColor<ShadowColor>},
    {"shadowAlpha", getAlpha<ShadowColor>, setAlpha<ShadowColor>},
    kQuality,
    kStrength,
    kKnockout,
    kBlurX,
    kBlurY,
    kType,
};

constexpr FilterField kGradientFields[] = {
    kDistance, kAngle, {"colors", getColors, setColors}, {"alphas", getAlphas, setAlphas}, {"ratios", getRatios, setRatios},
    kBlurX,    kBlurY, kQuality, kStrength, kKnockout, kType,
};

constexpr FilterField kConvolutionFields[] = {
    {"matrixX", getField<Columns>, setKernelColumns},
    {"matrixY", getField<Rows>, setKernelRows},
    {"matrix", getKernel, setKernel},
    {"divisor", getField<Divisor>, setField<Divisor, number>},
    {"bias", getField<Bias>, setField<Bias, number>},
    {"preserveAlpha", getField<PreserveAlpha>, setField<PreserveAlpha, flag>},
    {"clamp", getField<Clamp>, setField<Clamp, flag>},
    kColor,
    kAlpha,
};

constexpr FilterField kColorMatrixFields[] = {{"matrix", getColorMatrix, setColorMatrix}};

constexpr FilterField kDisplacementFields[] = {
    {"mapBitmap", getMapBitmap, setMapBitmap},
    {"mapPoint", getMapPoint, setMapPoint},
    {"componentX", getField<ComponentX>, setField<ComponentX, integer>},
    {"componentY", getField<ComponentY>, setField<ComponentY, integer>},
    {"scaleX", getField<ScaleX>, setField<ScaleX, displacementScale>},
    {"scaleY", getField<ScaleY>, setField<ScaleY, displacementScale>},
    {"mode", getMode, setMode},
    kColor,
    kAlpha,
};

// By the index of the kind in ScriptFilter.
constexpr std::span<const FilterField> kFieldsByKind[] = {
    kDropShadowFields,  kBlurFields,        kGlowFields,     kBevelFields,       kGradientFields,
    kConvolutionFields, kColorMatrixFields, kGradientFields, kDisplacementFields,
};
static_assert(std::size(kFieldsByKind) == std::variant_size_v<ScriptFilter>);

}

std::span<const FilterField> filterFields(std::size_t index)
{
    return index < std::size(kFieldsByKind) ? kFieldsByKind[index] : std::span<const FilterField>();
}

Native filterFieldSetter(std::size_t index, std::string_view name)
{
    for (const FilterField& field : filterFields(index))
        if (name == field.name)
            return field.set;
    return nullptr;
}

}
