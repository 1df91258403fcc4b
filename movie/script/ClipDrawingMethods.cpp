#include "movie/script/ClipDrawingMethods.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "movie/display/Playhead.h"
#include "movie/script/BitmapDataObject.h"
#include "movie/script/ClipMethodSupport.h"
#include "movie/script/library/ArrayElements.h"
#include "movie/script/library/Library.h"

namespace movie::script {

namespace {

// Gradients hold at most this many colours, as the file format's newest records do.
constexpr long long kMaxGradientStops = 15;
constexpr double kTwips = 20;
// The gradient square of a fill is 32768 twips wide, 1638.4 pixels at a scale of 1 / 20.
constexpr double kGradientSquare = 32768;

Drawing* drawingOf(Call& call)
{
    const auto clip = playheadOf(call);
    return clip ? &clip->ownDrawing() : nullptr;
}

double clamped(double value, double low, double high)
{
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

// A colour from 0xRRGGBB and an alpha in percent (100 when not given).
Rgba colorOf(Call& call, const Value& rgb, const Value& alpha)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(call.machine.toInt32(rgb));
    const double percent = alpha.isUndefined() ? 100 : clamped(call.machine.toNumber(alpha), 0, 100);
    return {static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits),
            static_cast<std::uint8_t>(std::lround(percent * 255 / 100))};
}

std::string_view textOf(Call& call, const Value& value)
{
    return value.isUndefined() ? std::string_view() : call.machine.toString(value)->view();
}

LineStyle lineStyleOf(Call& call)
{
    LineStyle line;
    line.width = static_cast<std::uint16_t>(std::lround(clamped(call.machine.toNumber(call.arg(0)), 0, 255) * kTwips));
    line.fill.color = colorOf(call, call.arg(1), call.arg(2));
    const std::string_view caps = textOf(call, call.arg(5));
    line.startCap = line.endCap = caps == "none" ? CapStyle::None : caps == "square" ? CapStyle::Square : CapStyle::Round;
    const std::string_view joint = textOf(call, call.arg(6));
    line.join = joint == "miter" ? JoinStyle::Miter : joint == "bevel" ? JoinStyle::Bevel : JoinStyle::Round;
    if (!call.arg(7).isUndefined())
        line.miterLimit = clamped(call.machine.toNumber(call.arg(7)), 1, 255);
    return line;
}

Value clear(Call& call)
{
    if (Drawing* drawing = drawingOf(call))
        drawing->clear();
    return {};
}

Value lineStyle(Call& call)
{
    if (Drawing* drawing = drawingOf(call))
        drawing->lineStyle(call.arg(0).isUndefined() ? std::nullopt : std::optional<LineStyle>(lineStyleOf(call)));
    return {};
}

Value beginFill(Call& call)
{
    Drawing* drawing = drawingOf(call);
    if (!drawing)
        return {};
    if (call.arg(0).isUndefined()) {
        drawing->endFill();
        return {};
    }
    FillStyle fill;
    fill.color = colorOf(call, call.arg(0), call.arg(1));
    drawing->beginFill(fill);
    return {};
}

double numberField(Call& call, Object* object, std::string_view name)
{
    const double value = call.machine.toNumber(call.machine.get(object, name));
    return std::isfinite(value) ? value : 0;
}

// The gradient square's place in the clip's twips, from the matrix object scripts give:
// a box (x, y, w, h, r), a geometry matrix (a, b, c, d, tx, ty), or the 3 × 3 form
// (a, b, d, e, g, h) that maps a unit square centred on the origin.
Matrix gradientMatrix(Call& call, Object* object)
{
    const auto field = [&](std::string_view name) { return numberField(call, object, name); };
    if (textOf(call, call.machine.get(object, "matrixType")) == "box") {
        const double w = field("w") * kTwips / kGradientSquare;
        const double h = field("h") * kTwips / kGradientSquare;
        const double r = field("r");
        return {std::cos(r) * w, std::sin(r) * h, -std::sin(r) * w, std::cos(r) * h,
                (field("x") + field("w") / 2) * kTwips, (field("y") + field("h") / 2) * kTwips};
    }
    if (!call.machine.get(object, "tx").isUndefined())
        return {field("a"), field("b"), field("c"), field("d"), field("tx") * kTwips, field("ty") * kTwips};
    const double unit = kTwips / kGradientSquare;
    return {field("a") * unit, field("b") * unit, field("d") * unit, field("e") * unit, field("g") * kTwips,
            field("h") * kTwips};
}

// The gradient fill the arguments describe; nothing when they do not describe one.
std::optional<FillStyle> gradientOf(Call& call)
{
    const std::string_view type = textOf(call, call.arg(0));
    Object* colors = call.arg(1).asObject();
    Object* alphas = call.arg(2).asObject();
    Object* ratios = call.arg(3).asObject();
    Object* matrix = call.arg(4).asObject();
    if ((type != "linear" && type != "radial") || !colors || !alphas || !ratios || !matrix)
        return std::nullopt;
    ArrayElements colorList(call.machine, colors);
    ArrayElements alphaList(call.machine, alphas);
    ArrayElements ratioList(call.machine, ratios);
    const long long count = colorList.length();
    if (count != alphaList.length() || count != ratioList.length())
        return std::nullopt;
    FillStyle fill;
    fill.kind = type == "linear" ? FillKind::LinearGradient : FillKind::RadialGradient;
    fill.matrix = gradientMatrix(call, matrix);
    for (long long i = 0; i < std::min(count, kMaxGradientStops); ++i) {
        const double ratio = clamped(call.machine.toNumber(ratioList.get(i)), 0, 255);
        fill.stops.push_back({static_cast<std::uint8_t>(std::lround(ratio)), colorOf(call, colorList.get(i), alphaList.get(i))});
    }
    const std::string_view spread = textOf(call, call.arg(5));
    fill.spread = spread == "reflect" ? SpreadMode::Reflect : spread == "repeat" ? SpreadMode::Repeat : SpreadMode::Pad;
    if (fill.kind == FillKind::RadialGradient && !call.arg(7).isUndefined()) {
        fill.focalPoint = clamped(call.machine.toNumber(call.arg(7)), -1, 1);
        if (fill.focalPoint != 0)
            fill.kind = FillKind::FocalGradient;
    }
    return fill;
}

Value beginGradientFill(Call& call)
{
    Drawing* drawing = drawingOf(call);
    if (!drawing)
        return {};
    if (const auto fill = gradientOf(call))
        drawing->beginFill(*fill);
    else
        drawing->endFill();
    return {};
}

// The bitmap's pixels map through the matrix into the clip's pixels; tiled unless told not to.
Value beginBitmapFill(Call& call)
{
    Drawing* drawing = drawingOf(call);
    if (!drawing)
        return {};
    auto image = liveBitmapOf(call.arg(0));
    if (!image) {
        drawing->endFill();
        return {};
    }
    FillStyle fill;
    fill.kind = FillKind::Bitmap;
    fill.matrix = Matrix::scale(kTwips, kTwips) * matrixArgument(call.machine, call.arg(1));
    fill.repeat = call.args.size() < 3 || call.machine.toBoolean(call.arg(2));
    fill.smooth = call.machine.toBoolean(call.arg(3));
    fill.image = std::move(image);
    drawing->beginFill(fill);
    return {};
}

Value endFill(Call& call)
{
    if (Drawing* drawing = drawingOf(call))
        drawing->endFill();
    return {};
}

// The point arguments `first` and `first + 1` name, when both are given.
std::optional<Point> pointArgument(Call& call, std::size_t first)
{
    if (call.args.size() < first + 2)
        return std::nullopt;
    return Point{call.machine.toNumber(call.arg(first)), call.machine.toNumber(call.arg(first + 1))};
}

Value moveTo(Call& call)
{
    Drawing* drawing = drawingOf(call);
    if (const auto to = pointArgument(call, 0); drawing && to)
        drawing->moveTo(*to);
    return {};
}

Value lineTo(Call& call)
{
    Drawing* drawing = drawingOf(call);
    if (const auto to = pointArgument(call, 0); drawing && to)
        drawing->lineTo(*to);
    return {};
}

Value curveTo(Call& call)
{
    Drawing* drawing = drawingOf(call);
    const auto control = pointArgument(call, 0);
    const auto to = pointArgument(call, 2);
    if (drawing && control && to)
        drawing->curveTo(*control, *to);
    return {};
}

}

void installClipDrawingMethods(Machine& machine, Object* prototype)
{
    static constexpr NativeMethod kMethods[] = {
        {"clear", clear},
        {"lineStyle", lineStyle},
        {"beginFill", beginFill},
        {"beginGradientFill", beginGradientFill},
        {"beginBitmapFill", beginBitmapFill},
        {"moveTo", moveTo},
        {"lineTo", lineTo},
        {"curveTo", curveTo},
        {"endFill", endFill},
    };
    defineMethods(machine, prototype, kMethods);
}

}
