#include "movie/script/DisplayProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "movie/display/Bounds.h"
#include "movie/display/Playhead.h"
#include "movie/script/MovieHost.h"

namespace movie::script {

namespace {

// Far beyond any stage, small enough to keep the rasteriser's arithmetic sane.
constexpr double kMaxScale = 1 << 16;

constexpr std::string_view kNames[] = {
    "_x",          "_y",      "_xscale",      "_yscale",     "_currentframe", "_totalframes",
    "_alpha",      "_visible", "_width",      "_height",     "_rotation",     "_target",
    "_framesloaded", "_name", "_droptarget",  "_url",        "_highquality",  "_focusrect",
    "_soundbuftime", "_quality", "_xmouse",   "_ymouse",
};

double degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

}

Instance* ownInstance(Playhead& clip)
{
    const auto parent = clip.parent();
    return parent ? parent->instanceOf(clip) : clip.stagePlacement();
}

Instance* focusRectHolder(Playhead& clip)
{
    return clip.parent() ? ownInstance(clip) : nullptr;
}

namespace {

// The pointer in the clip's own pixels.
double pointerIn(MovieHost& host, const Playhead& clip, bool x)
{
    // Worked out in the window's twips as the platform does: the clip placed on whole
    // pixels there (halves to even), the way back with a translation of whole twips, and
    // the answer in whole twips.
    const Matrix stageToWindow = Matrix::scale(20, 20) * host.stageToDevice();
    Matrix toWindow = stageToWindow * clipToStage(clip);
    toWindow.tx = std::nearbyint(toWindow.tx / 20) * 20;
    toWindow.ty = std::nearbyint(toWindow.ty / 20) * 20;
    Matrix fromWindow;
    // A clip scaled to nothing cannot map the pointer back: the platform then takes the
    // pointer's pixels for the clip's twips.
    if (!toWindow.invert(fromWindow))
        fromWindow = Matrix::scale(1.0 / 20, 1.0 / 20);
    fromWindow.tx = std::round(fromWindow.tx);
    fromWindow.ty = std::round(fromWindow.ty);
    const Point local = fromWindow.apply(stageToWindow.apply(host.pointer()));
    return std::round(x ? local.x : local.y) / 20;
}

// The size of what the clip shows, in pixels of its parent: its box there has whole twips.
double extent(MovieHost& host, Playhead& clip, const Instance* instance, bool width)
{
    const auto box = contentBounds(host.movie(), clip, instance ? instance->matrix : Matrix{});
    if (!box)
        return 0;
    const double size = width ? std::round(box->xMax) - std::round(box->xMin) : std::round(box->yMax) - std::round(box->yMin);
    return size / 20;
}

bool sameLinear(const Matrix& a, const Matrix& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}

Instance::SetShape shapeOf(const Instance& instance)
{
    const Matrix& m = instance.matrix;
    if (const auto& set = instance.setShape; set && sameLinear(set->made, m))
        return *set;
    const Decomposed parts(m);
    return {parts.xScale * 100, parts.yScale * 100, degrees(parts.xRotation), parts.yRotation - parts.xRotation, m};
}

double withinHalfTurn(double degrees)
{
    const double turned = std::fmod(degrees, 360);
    return turned > 180 ? turned - 360 : turned < -180 ? turned + 360 : turned;
}

// The matrix takes the scales within bounds the rasteriser copes with and keeps its turn when
// the new one is no number; scripts read back what they set either way.
void setShape(Instance& instance, DisplayProperty property, double value)
{
    auto shape = shapeOf(instance);
    switch (property) {
    case DisplayProperty::XScale: shape.xScale = value; break;
    case DisplayProperty::YScale: shape.yScale = value; break;
    default: shape.rotation = withinHalfTurn(value); break;
    }
    if (std::isfinite(shape.rotation)) {
        Decomposed parts(instance.matrix);
        parts.xScale = std::clamp(shape.xScale / 100, -kMaxScale, kMaxScale);
        parts.yScale = std::clamp(shape.yScale / 100, -kMaxScale, kMaxScale);
        parts.xRotation = shape.rotation * std::numbers::pi / 180;
        parts.yRotation = parts.xRotation + shape.skew;
        parts.applyTo(instance.matrix);
    }
    shape.made = instance.matrix;
    instance.setShape = shape;
}

// What the platform's conversion to a 32-bit whole number gives: the lowest one for anything
// out of range.
std::int32_t wholeOrLowest(double value)
{
    const double whole = std::trunc(value);
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(whole >= kLowest && whole <= kHighest ? whole : kLowest);
}

Value geometry(MovieHost& host, Playhead& clip, const Instance* instance, DisplayProperty property)
{
    if (property == DisplayProperty::Width || property == DisplayProperty::Height)
        return extent(host, clip, instance, property == DisplayProperty::Width);
    if (!instance)
        return property == DisplayProperty::XScale || property == DisplayProperty::YScale ? 100.0 : 0.0;
    switch (property) {
    case DisplayProperty::X: return instance->matrix.tx / 20;
    case DisplayProperty::Y: return instance->matrix.ty / 20;
    case DisplayProperty::XScale: return shapeOf(*instance).xScale;
    case DisplayProperty::YScale: return shapeOf(*instance).yScale;
    case DisplayProperty::Rotation: return shapeOf(*instance).rotation;
    default: return {};
    }
}

void setExtent(MovieHost& host, Playhead& clip, Instance& instance, bool width, double value)
{
    const double now = extent(host, clip, &instance, width);
    if (now <= 0 || value < 0)
        return;
    Decomposed parts(instance.matrix);
    double& scale = width ? parts.xScale : parts.yScale;
    scale = std::clamp(scale * value / now, -kMaxScale, kMaxScale);
    parts.applyTo(instance.matrix);
}

// Positions are whole twips, the fraction cut off as the platform cuts it.
void setGeometry(MovieHost& host, Playhead& clip, Instance& instance, DisplayProperty property, double value)
{
    switch (property) {
    case DisplayProperty::X: instance.matrix.tx = wholeOrLowest(value * 20); return;
    case DisplayProperty::Y: instance.matrix.ty = wholeOrLowest(value * 20); return;
    case DisplayProperty::Width:
    case DisplayProperty::Height: setExtent(host, clip, instance, property == DisplayProperty::Width, value); return;
    default: setShape(instance, property, value); return;
    }
}

// Numbers as the setters take them in every version: no value at all is no number, which
// leaves the property as it was, and so is a text that reads as none.
double propertyNumber(Machine& machine, const Value& value)
{
    constexpr int kTextAsNumberVersion = 7;
    if (value.isNullish())
        return std::numeric_limits<double>::quiet_NaN();
    return value.isString() ? stringToNumber(value.string()->view(), kTextAsNumberVersion) : machine.toNumber(value);
}

}

std::optional<DisplayProperty> displayPropertyByIndex(double index)
{
    if (!(index >= 0 && index < static_cast<double>(std::size(kNames))))
        return std::nullopt;
    return static_cast<DisplayProperty>(static_cast<int>(index));
}

std::optional<DisplayProperty> displayPropertyByName(std::string_view name)
{
    if (name.size() < 2 || name.front() != '_')
        return std::nullopt;
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        const std::string_view known = kNames[i];
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
            }))
            return static_cast<DisplayProperty>(i);
    }
    return std::nullopt;
}

bool isGeometry(DisplayProperty property)
{
    switch (property) {
    case DisplayProperty::X:
    case DisplayProperty::Y:
    case DisplayProperty::XScale:
    case DisplayProperty::YScale:
    case DisplayProperty::Rotation:
    case DisplayProperty::Width:
    case DisplayProperty::Height: return true;
    default: return false;
    }
}

Value focusRectOf(MovieHost& host, const Instance* instance)
{
    const int version = host.machine().version();
    if (instance && version >= 6)
        return instance->focusRect ? Value(*instance->focusRect) : Value::null();
    const bool shown = host.selection().focusRectShown();
    return version < 6 ? Value(shown ? 1 : 0) : Value(shown);
}

void setFocusRectOf(MovieHost& host, Instance* instance, const Value& value)
{
    Machine& machine = host.machine();
    if (!instance || machine.version() < 6)
        host.selection().setFocusRect(value);
    else if (value.isNullish())
        instance->focusRect.reset();
    else
        instance->focusRect = machine.toBoolean(value);
}

bool focusRectShown(MovieHost& host, const Instance* instance)
{
    if (instance && instance->focusRect && host.machine().version() >= 6)
        return *instance->focusRect;
    return host.selection().focusRectShown();
}

Value getDisplayProperty(MovieHost& host, Playhead& clip, DisplayProperty property)
{
    Machine& machine = host.machine();
    const Instance* instance = ownInstance(clip);
    if (isGeometry(property))
        return geometry(host, clip, instance, property);
    switch (property) {
    case DisplayProperty::CurrentFrame: return clip.started() ? clip.currentFrame() + 1 : 0;
    case DisplayProperty::TotalFrames:
    case DisplayProperty::FramesLoaded: return clip.frameCount();
    case DisplayProperty::Alpha: return instance ? instance->colorTransform.mulA * 100.0 / 256 : 100.0;
    case DisplayProperty::Visible: {
        const bool visible = !instance || instance->visible;
        return machine.version() < 5 ? Value(visible ? 1 : 0) : Value(visible);
    }
    case DisplayProperty::Target: return machine.string(host.pathOf(clip, true));
    case DisplayProperty::Name: return machine.string(clip.name());
    case DisplayProperty::DropTarget: {
        const auto target = host.dropTarget(clip);
        return target ? machine.string(host.pathOf(*target, true)) : machine.emptyString();
    }
    case DisplayProperty::Url: return machine.string(host.urlOf(clip));
    case DisplayProperty::HighQuality: return host.settings().highQuality();
    case DisplayProperty::FocusRect: return focusRectOf(host, focusRectHolder(clip));
    case DisplayProperty::SoundBufTime: return host.settings().soundBufferTime();
    case DisplayProperty::Quality: return machine.string(std::string(host.settings().quality()));
    case DisplayProperty::XMouse:
    case DisplayProperty::YMouse: return pointerIn(host, clip, property == DisplayProperty::XMouse);
    default: return {};
    }
}

namespace {

// Alpha, visibility and geometry belong to where the clip is placed; a clip gone from its
// parent has none left to change.
void setPlacedProperty(MovieHost& host, Playhead& clip, Instance& instance, DisplayProperty property, double number)
{
    switch (property) {
    case DisplayProperty::Visible:
        instance.visible = number != 0;
        host.selection().forgetHidden(host);
        return;
    // The multiplier keeps 16 bits of the whole number.
    case DisplayProperty::Alpha:
        instance.colorTransform.mulA = static_cast<std::int16_t>(wholeOrLowest(number * 256 / 100));
        break;
    default:
        if (!isGeometry(property))
            return;
        setGeometry(host, clip, instance, property, number);
        break;
    }
    instance.scripted = true;
}

void setNumberProperty(MovieHost& host, Playhead& clip, DisplayProperty property, double number)
{
    switch (property) {
    case DisplayProperty::HighQuality: host.settings().setHighQuality(number); return;
    case DisplayProperty::SoundBufTime: host.settings().setSoundBufferTime(wholeOrLowest(number)); return;
    default:
        if (Instance* instance = ownInstance(clip))
            setPlacedProperty(host, clip, *instance, property, number);
        return;
    }
}

}

void setDisplayProperty(MovieHost& host, Playhead& clip, DisplayProperty property, const Value& value)
{
    Machine& machine = host.machine();
    Instance* instance = ownInstance(clip);
    switch (property) {
    // A clip gone from its parent has no setting of its own left to change.
    case DisplayProperty::FocusRect:
        if (instance)
            setFocusRectOf(host, focusRectHolder(clip), value);
        return;
    case DisplayProperty::Name:
        if (instance)
            instance->name = machine.toStdString(value);
        return;
    case DisplayProperty::Quality: host.settings().setQuality(machine.toStdString(value)); return;
    default: break;
    }
    const double number = propertyNumber(machine, value);
    if (!std::isnan(number))
        setNumberProperty(host, clip, property, number);
}

}
