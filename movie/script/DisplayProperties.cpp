#include "movie/script/DisplayProperties.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "movie/display/Bounds.h"
#include "movie/display/Playhead.h"
#include "movie/script/MovieHost.h"

namespace movie::script {

namespace {

// Far beyond any stage, small enough to keep the rasteriser's arithmetic sane.
constexpr double kMaxTwips = 1 << 28;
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

Value geometry(MovieHost& host, Playhead& clip, const Instance* instance, DisplayProperty property)
{
    if (property == DisplayProperty::Width || property == DisplayProperty::Height)
        return extent(host, clip, instance, property == DisplayProperty::Width);
    if (!instance)
        return property == DisplayProperty::XScale || property == DisplayProperty::YScale ? 100.0 : 0.0;
    const Matrix& m = instance->matrix;
    switch (property) {
    case DisplayProperty::X: return m.tx / 20;
    case DisplayProperty::Y: return m.ty / 20;
    case DisplayProperty::XScale: return Decomposed(m).xScale * 100;
    case DisplayProperty::YScale: return Decomposed(m).yScale * 100;
    case DisplayProperty::Rotation: return degrees(Decomposed(m).xRotation);
    default: return {};
    }
}

void setGeometry(MovieHost& host, Playhead& clip, Instance& instance, DisplayProperty property, double value)
{
    Matrix& m = instance.matrix;
    Decomposed parts(m);
    switch (property) {
    // Positions are kept in whole twips, the fraction cut off as the platform cuts it.
    case DisplayProperty::X: m.tx = std::trunc(std::clamp(value * 20, -kMaxTwips, kMaxTwips)); return;
    case DisplayProperty::Y: m.ty = std::trunc(std::clamp(value * 20, -kMaxTwips, kMaxTwips)); return;
    case DisplayProperty::XScale: parts.xScale = std::clamp(value / 100, -kMaxScale, kMaxScale); break;
    case DisplayProperty::YScale: parts.yScale = std::clamp(value / 100, -kMaxScale, kMaxScale); break;
    case DisplayProperty::Width:
    case DisplayProperty::Height: {
        const bool width = property == DisplayProperty::Width;
        const double now = extent(host, clip, &instance, width);
        if (now <= 0 || value < 0)
            return;
        double& scale = width ? parts.xScale : parts.yScale;
        scale = std::clamp(scale * value / now, -kMaxScale, kMaxScale);
        break;
    }
    case DisplayProperty::Rotation: {
        const double turn = std::fmod(value, 360) * std::numbers::pi / 180 - parts.xRotation;
        parts.xRotation += turn;
        parts.yRotation += turn;
        break;
    }
    default: return;
    }
    parts.applyTo(m);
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
    case DisplayProperty::CurrentFrame: return clip.currentFrame() + 1;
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
    case DisplayProperty::HighQuality: return 1;
    case DisplayProperty::FocusRect: return focusRectOf(host, focusRectHolder(clip));
    case DisplayProperty::SoundBufTime: return 5;
    case DisplayProperty::Quality: return machine.string("HIGH");
    case DisplayProperty::XMouse:
    case DisplayProperty::YMouse: return pointerIn(host, clip, property == DisplayProperty::XMouse);
    default: return {};
    }
}

void setDisplayProperty(MovieHost& host, Playhead& clip, DisplayProperty property, const Value& value)
{
    Machine& machine = host.machine();
    Instance* instance = ownInstance(clip);
    if (property == DisplayProperty::FocusRect) {
        // A clip gone from its parent has no setting of its own left to change.
        if (instance)
            setFocusRectOf(host, focusRectHolder(clip), value);
        return;
    }
    if (!instance)
        return;
    switch (property) {
    case DisplayProperty::Visible:
        instance->visible = machine.toBoolean(value);
        host.selection().forgetHidden(host);
        return;
    case DisplayProperty::Name: instance->name = machine.toStdString(value); return;
    default: break;
    }
    if (property != DisplayProperty::Alpha && !isGeometry(property))
        return;
    const double number = machine.toNumber(value);
    if (!std::isfinite(number))
        return;
    if (property == DisplayProperty::Alpha)
        instance->colorTransform.mulA = static_cast<std::int32_t>(std::clamp(number, -1e5, 1e5) * 256 / 100);
    else
        setGeometry(host, clip, *instance, property, number);
    instance->scripted = true;
}

}
