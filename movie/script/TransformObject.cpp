#include "movie/script/TransformObject.h"

#include <array>
#include <cmath>

#include "movie/display/Bounds.h"
#include "movie/display/Playhead.h"
#include "movie/script/ClipMethodSupport.h"
#include "movie/script/DisplayProperties.h"
#include "movie/script/MovieHost.h"
#include "movie/script/library/GeomLibrary.h"

namespace movie::script {

namespace {

constexpr double kTwips = 20;

// A Transform keeps the object of its clip in its native slot.
std::shared_ptr<Playhead> clipOf(Call& call, const Value& transform)
{
    const Object* object = transform.asObject();
    Object* clip = object ? object->primitive.asObject() : nullptr;
    return clip && clip->kind() == ObjectKind::Clip ? hostOf(call).clipOf(clip) : nullptr;
}

Value newMatrix(Machine& machine, const Matrix& m)
{
    const Value args[] = {m.a, m.b, m.c, m.d, m.tx / kTwips, m.ty / kTwips};
    return constructGeom(machine, "Matrix", args);
}

Value newColorTransform(Machine& machine, const ColorTransform& colors)
{
    const Value args[] = {colors.mulR / 256.0, colors.mulG / 256.0, colors.mulB / 256.0, colors.mulA / 256.0,
                          colors.addR, colors.addG, colors.addB, colors.addA};
    return constructGeom(machine, "ColorTransform", args);
}

// The stored transforms keep 16-bit fields, multipliers in 1/256 steps.
std::int32_t sixteenBits(double value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(toInt32(value)));
}

ColorTransform toColors(const std::array<double, 8>& values)
{
    return {sixteenBits(values[0] * 256), sixteenBits(values[1] * 256), sixteenBits(values[2] * 256),
            sixteenBits(values[3] * 256), sixteenBits(values[4]),       sixteenBits(values[5]),
            sixteenBits(values[6]),       sixteenBits(values[7])};
}

// A Transform of no clip is no object: `new` gives undefined.
Value construct(Call& call)
{
    Object* self = call.self.asObject();
    if (self && self != call.machine.realm().global && hostOf(call).clipOf(call.arg(0)))
        self->primitive = call.arg(0);
    else if (call.constructing)
        call.refused = true;
    return {};
}

Value matrix(Call& call)
{
    const auto clip = clipOf(call, call.self);
    if (!clip)
        return {};
    const Instance* instance = ownInstance(*clip);
    return newMatrix(call.machine, instance ? instance->matrix : Matrix{});
}

// Only a Matrix is taken; its translation is in pixels.
Value setMatrix(Call& call)
{
    Machine& machine = call.machine;
    const Value given = call.arg(0);
    if (!machine.instanceOf(given, machine.get(geomPackage(machine), "Matrix")))
        return {};
    const Matrix m{field(machine, given, "a"), field(machine, given, "b"), field(machine, given, "c"),
                   field(machine, given, "d"), field(machine, given, "tx") * kTwips, field(machine, given, "ty") * kTwips};
    const auto clip = clipOf(call, call.self);
    Instance* instance = clip ? ownInstance(*clip) : nullptr;
    if (!instance || !std::isfinite(m.a + m.b + m.c + m.d + m.tx + m.ty))
        return {};
    instance->matrix = m;
    instance->scripted = true;
    return {};
}

Value colorTransform(Call& call)
{
    const auto clip = clipOf(call, call.self);
    if (!clip)
        return {};
    const Instance* instance = ownInstance(*clip);
    return newColorTransform(call.machine, instance ? instance->colorTransform : ColorTransform{});
}

Value setColorTransform(Call& call)
{
    const auto values = colorTransformOf(call.arg(0));
    const auto clip = values ? clipOf(call, call.self) : nullptr;
    Instance* instance = clip ? ownInstance(*clip) : nullptr;
    if (!instance)
        return {};
    instance->colorTransform = toColors(*values);
    instance->scripted = true;
    return {};
}

Value concatenatedMatrix(Call& call)
{
    const auto clip = clipOf(call, call.self);
    return clip ? newMatrix(call.machine, clipToStage(*clip)) : Value();
}

// Composed as the platform composes its stored fields: products in 1/256 steps rounded down,
// each field kept to 16 bits.
ColorTransform composedFields(const ColorTransform& outer, const ColorTransform& inner)
{
    const auto wrap = [](std::int64_t value) {
        return static_cast<std::int32_t>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
    };
    const auto mul = [&](std::int32_t o, std::int32_t i) { return wrap((std::int64_t{o} * i) >> 8); };
    const auto add = [&](std::int32_t oMul, std::int32_t iAdd, std::int32_t oAdd) {
        return wrap(((std::int64_t{oMul} * iAdd) >> 8) + oAdd);
    };
    return {mul(outer.mulR, inner.mulR),           mul(outer.mulG, inner.mulG),
            mul(outer.mulB, inner.mulB),           mul(outer.mulA, inner.mulA),
            add(outer.mulR, inner.addR, outer.addR), add(outer.mulG, inner.addG, outer.addG),
            add(outer.mulB, inner.addB, outer.addB), add(outer.mulA, inner.addA, outer.addA)};
}

Value concatenatedColorTransform(Call& call)
{
    auto clip = clipOf(call, call.self);
    if (!clip)
        return {};
    ColorTransform colors;
    for (int depth = 0; clip && depth <= kMaxNesting; ++depth, clip = clip->parent())
        if (const Instance* instance = ownInstance(*clip))
            colors = composedFields(instance->colorTransform, colors);
    return newColorTransform(call.machine, colors);
}

// The box around what the clip shows, in the stage's pixels.
Value pixelBounds(Call& call)
{
    const auto clip = clipOf(call, call.self);
    if (!clip)
        return {};
    const auto box = contentBounds(hostOf(call).movie(), *clip, clipToStage(*clip));
    const Box area = box ? *box : Box{};
    const Value args[] = {area.xMin / kTwips, area.yMin / kTwips, (area.xMax - area.xMin) / kTwips,
                          (area.yMax - area.yMin) / kTwips};
    return constructGeom(call.machine, "Rectangle", args);
}

Value readOnly(Call&)
{
    return {};
}

Value clipTransform(Call& call)
{
    const Value self = call.self;
    return hostOf(call).clipOf(self) ? constructGeom(call.machine, "Transform", std::span(&self, 1)) : Value();
}

// A clip takes the matrix and colours of the Transform given; anything else leaves it as it was.
Value setClipTransform(Call& call)
{
    const auto source = clipOf(call, call.arg(0));
    const auto target = hostOf(call).clipOf(call.self);
    const Instance* from = source ? ownInstance(*source) : nullptr;
    Instance* to = target ? ownInstance(*target) : nullptr;
    if (!from || !to)
        return {};
    to->matrix = from->matrix;
    to->colorTransform = from->colorTransform;
    to->scripted = true;
    return {};
}

struct Accessor {
    const char* name;
    Native read;
    Native write;
};

constexpr Accessor kAccessors[] = {
    {"matrix", matrix, setMatrix},
    {"colorTransform", colorTransform, setColorTransform},
    {"concatenatedMatrix", concatenatedMatrix, readOnly},
    {"concatenatedColorTransform", concatenatedColorTransform, readOnly},
    {"pixelBounds", pixelBounds, readOnly},
};

}

void installTransform(Machine& machine)
{
    Function* constructor = defineClass(machine, geomPackage(machine), "Transform", construct, {});
    Object* prototype = machine.get(constructor, "prototype").asObject();
    for (const Accessor& accessor : kAccessors)
        defineAccessor(machine, prototype, accessor.name, accessor.read, accessor.write);
    Object* clips = machine.get(machine.get(machine.realm().global, "MovieClip"), "prototype").asObject();
    if (!clips)
        return;
    Property& property = clips->put(machine.atom("transform"), Value(), DontEnum | OnlyVersion8);
    property.makeAccessor(machine.newNative(clipTransform), machine.newNative(setClipTransform));
}

}
