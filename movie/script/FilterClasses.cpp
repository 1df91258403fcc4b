#include <array>
#include <span>

#include "movie/script/FilterFields.h"
#include "movie/script/FilterObjects.h"
#include "movie/script/Machine.h"
#include "movie/script/library/GeomLibrary.h"
#include "movie/script/library/NativeConstruct.h"

namespace movie::script {

namespace {

// What a filter made by a script starts as: the angle is 45 degrees in radians to nine
// places, glows are wider and gradient effects start inside.
template <typename Kind>
Kind fresh()
{
    Kind filter;
    if constexpr (requires { filter.angle; })
        filter.angle = 0.785398163;
    if constexpr (std::is_same_v<Kind, GlowFilter>)
        filter.blur.x = filter.blur.y = 6;
    if constexpr (requires { filter.stops; })
        filter.inner = true;
    return filter;
}

struct FilterClass {
    const char* name;
    ScriptFilter initial;
    // The constructor's parameters, each set as the property of that name would be.
    std::span<const char* const> parameters;
};

constexpr const char* kDropShadowParameters[] = {"distance", "angle",    "color",   "alpha",
                                                 "blurX",    "blurY",    "strength", "quality",
                                                 "inner",    "knockout", "hideObject"};
constexpr const char* kBlurParameters[] = {"blurX", "blurY", "quality"};
constexpr const char* kGlowParameters[] = {"color", "alpha", "blurX", "blurY", "strength", "quality", "inner", "knockout"};
constexpr const char* kBevelParameters[] = {"distance", "angle", "highlightColor", "highlightAlpha",
                                            "shadowColor", "shadowAlpha", "blurX", "blurY",
                                            "strength", "quality", "type", "knockout"};
constexpr const char* kGradientParameters[] = {"distance", "angle", "colors",  "alphas", "ratios",  "blurX",
                                               "blurY",    "strength", "quality", "type", "knockout"};
constexpr const char* kConvolutionParameters[] = {"matrixX", "matrixY",       "matrix", "divisor", "bias",
                                                  "preserveAlpha", "clamp", "color",  "alpha"};
constexpr const char* kColorMatrixParameters[] = {"matrix"};
constexpr const char* kDisplacementParameters[] = {"mapBitmap", "mapPoint", "componentX", "componentY", "scaleX",
                                                   "scaleY",    "mode",     "color",      "alpha"};

// By the index of the kind in ScriptFilter.
const std::array<FilterClass, std::variant_size_v<ScriptFilter>>& filterClasses()
{
    static const std::array<FilterClass, std::variant_size_v<ScriptFilter>> classes{{
        {"DropShadowFilter", fresh<DropShadowFilter>(), kDropShadowParameters},
        {"BlurFilter", fresh<BlurFilter>(), kBlurParameters},
        {"GlowFilter", fresh<GlowFilter>(), kGlowParameters},
        {"BevelFilter", fresh<BevelFilter>(), kBevelParameters},
        {"GradientGlowFilter", fresh<GradientGlowFilter>(), kGradientParameters},
        {"ConvolutionFilter", fresh<ConvolutionFilter>(), kConvolutionParameters},
        {"ColorMatrixFilter", fresh<ColorMatrixFilter>(), kColorMatrixParameters},
        {"GradientBevelFilter", fresh<GradientBevelFilter>(), kGradientParameters},
        {"DisplacementMapFilter", fresh<DisplacementMapFilter>(), kDisplacementParameters},
    }};
    return classes;
}

Object* filtersPackage(Machine& machine)
{
    return flashPackage(machine, "filters");
}

// A filter's constructor knows its kind by the number in its native slot.
std::optional<std::size_t> kindOfConstructor(const Object* constructor)
{
    if (!constructor || !constructor->primitive.isNumber())
        return std::nullopt;
    const auto kind = static_cast<std::size_t>(constructor->primitive.number());
    return kind < filterClasses().size() ? std::optional(kind) : std::nullopt;
}

// The arguments are converted as the properties' setters convert them, on a filter of
// its own; `this` takes it unless it already is a filter, as a second super() finds it.
Value construct(Call& call)
{
    Machine& machine = call.machine;
    Object* self = call.self.asObject();
    const auto kind = kindOfConstructor(call.callee);
    if (!kind || !self || self == machine.realm().global)
        return {};
    // Without `new`, only a subclass's super() makes a filter of `this`.
    Object* prototype = machine.get(call.callee, "prototype").asObject();
    if (!call.constructing && !inheritsFrom(self, prototype))
        return {};
    const FilterClass& made = filterClasses()[*kind];
    auto* state = machine.heap().make<FilterState>(made.initial);
    Object* holder = machine.newObject();
    holder->primitive = state;
    for (std::size_t i = 0; i < made.parameters.size() && i < call.args.size(); ++i) {
        Call set{machine, holder, std::span(&call.args[i], 1), call.callee, true};
        if (const Native setter = filterFieldSetter(*kind, made.parameters[i]))
            setter(set);
    }
    if (!filterStateOf(self))
        self->primitive = state;
    return self;
}

Value makesNothing(Call&)
{
    return {};
}

// A filter of the base class alone has nothing to copy.
Value clone(Call& call)
{
    const FilterState* state = filterStateOf(call.self);
    return state ? newFilterObject(call.machine, state->filter, state->stopCount) : Value();
}

// Properties are listed as the platform defined them, the oldest first.
void defineFields(Machine& machine, Object* prototype, std::size_t kind)
{
    for (const FilterField& field : filterFields(kind)) {
        Property& property = prototype->put(machine.atom(field.name), Value());
        property.makeAccessor(machine.newNative(field.get), machine.newNative(field.set));
    }
    machine.heap().recharge(*prototype);
}

std::size_t fillStopSlots(ScriptFilter& filter)
{
    return std::visit([](auto& f) -> std::size_t {
        if constexpr (requires { f.stops; }) {
            const std::size_t inUse = f.stops.size();
            // Stops never set are black and clear.
            if (inUse < kGradientSlots)
                f.stops.resize(kGradientSlots, GradientStop{0, Rgba{0, 0, 0, 0}});
            return inUse;
        }
        return 0;
    }, filter);
}

}

FilterState::FilterState(ScriptFilter filter) : Object(nullptr, ObjectKind::Other), filter(std::move(filter))
{
    stopCount = fillStopSlots(this->filter);
}

void FilterState::trace(Tracer& tracer) const
{
    Object::trace(tracer);
    if (const auto* displacement = std::get_if<DisplacementMapFilter>(&filter))
        displacement->mapBitmap.trace(tracer);
}

std::size_t FilterState::extraBytes() const
{
    const auto* convolution = std::get_if<ConvolutionFilter>(&filter);
    return Object::extraBytes() + (convolution ? convolution->matrix.capacity() * sizeof(double) : 0);
}

FilterState* filterStateOf(const Value& value)
{
    const Object* object = value.asObject();
    Object* slot = object ? object->primitive.asObject() : nullptr;
    return slot && slot->kind() == ObjectKind::Other ? dynamic_cast<FilterState*>(slot) : nullptr;
}

void installFilterClasses(Machine& machine)
{
    Object* package = filtersPackage(machine);
    Function* base = defineClass(machine, package, "BitmapFilter", makesNothing, {});
    Object* basePrototype = machine.get(base, "prototype").asObject();
    basePrototype->put(machine.atom("clone"), machine.newNative(clone));
    const auto& classes = filterClasses();
    for (std::size_t kind = 0; kind < classes.size(); ++kind) {
        Function* constructor = defineClass(machine, package, classes[kind].name, construct, {});
        constructor->primitive = static_cast<double>(kind);
        Object* prototype = machine.get(constructor, "prototype").asObject();
        prototype->setProto(basePrototype);
        defineFields(machine, prototype, kind);
    }
}

Value newFilterObject(Machine& machine, const ScriptFilter& filter, std::size_t stopCount)
{
    const Value made = machine.construct(machine.get(filtersPackage(machine), filterClasses()[filter.index()].name), {});
    if (FilterState* state = filterStateOf(made)) {
        state->filter = filter;
        state->stopCount = stopCount;
        machine.heap().recharge(*state);
    }
    return made;
}

Value newFilterObject(Machine& machine, const Filter& filter)
{
    ScriptFilter copy = std::visit([](const auto& f) { return ScriptFilter(f); }, filter);
    const std::size_t stopCount = fillStopSlots(copy);
    return newFilterObject(machine, copy, stopCount);
}

std::optional<Filter> drawnFilter(const Value& value)
{
    const FilterState* state = filterStateOf(value);
    if (!state)
        return std::nullopt;
    return std::visit([&](auto f) -> std::optional<Filter> {
        using Kind = decltype(f);
        if constexpr (std::is_same_v<Kind, DisplacementMapFilter>) {
            return std::nullopt;
        } else {
            if constexpr (requires { f.stops; })
                f.stops.resize(std::min(state->stopCount, f.stops.size()));
            if constexpr (std::is_same_v<Kind, ConvolutionFilter>)
                f.matrix.resize(static_cast<std::size_t>(f.columns) * static_cast<std::size_t>(f.rows));
            return Filter(std::move(f));
        }
    }, state->filter);
}

}
