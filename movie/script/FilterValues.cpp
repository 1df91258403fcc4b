#include "movie/script/FilterValues.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "movie/script/Machine.h"
#include "movie/script/library/ArrayElements.h"
#include "movie/script/library/GeomLibrary.h"

namespace movie::script {

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180;
// Colour matrices hold four rows of five.
constexpr std::size_t kMatrixSize = 20;

// Reads the properties of one filter object, each with the default the class gives it.
class Fields {
public:
    Fields(Machine& machine, Object* object) : machine_(machine), object_(object) {}

    double number(const char* name, double fallback) const
    {
        const Value value = machine_.get(object_, name);
        const double number = value.isUndefined() ? fallback : machine_.toNumber(value);
        return std::isfinite(number) ? number : fallback;
    }
    bool flag(const char* name, bool fallback) const
    {
        const Value value = machine_.get(object_, name);
        return value.isUndefined() ? fallback : machine_.toBoolean(value);
    }
    Rgba color(const char* colorName, const char* alphaName, std::uint32_t rgb, double alpha) const
    {
        const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(number(colorName, rgb)));
        const double opacity = std::clamp(number(alphaName, alpha), 0.0, 1.0);
        return {static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
                static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(std::lround(opacity * 255))};
    }
    FilterBlur blur(double fallback) const
    {
        return {std::clamp(number("blurX", fallback), 0.0, 255.0), std::clamp(number("blurY", fallback), 0.0, 255.0),
                std::clamp(static_cast<int>(number("quality", 1)), 0, 15)};
    }
    double angle() const { return number("angle", 45) * kDegrees; }
    std::vector<double> numbers(const char* name) const
    {
        std::vector<double> values;
        Object* list = machine_.get(object_, name).asObject();
        if (!list)
            return values;
        ArrayElements elements(machine_, list);
        const long long count = std::min<long long>(elements.length(), kMaxConvolutionSide * kMaxConvolutionSide);
        for (long long i = 0; i < count; ++i)
            values.push_back(machine_.toNumber(elements.get(i)));
        return values;
    }

private:
    Machine& machine_;
    Object* object_;
};

Filter blurFilter(const Fields& fields)
{
    return BlurFilter{fields.blur(4)};
}

Filter dropShadowFilter(const Fields& fields)
{
    DropShadowFilter filter;
    filter.color = fields.color("color", "alpha", 0, 1);
    filter.blur = fields.blur(4);
    filter.angle = fields.angle();
    filter.distance = fields.number("distance", 4);
    filter.strength = fields.number("strength", 1);
    filter.inner = fields.flag("inner", false);
    filter.knockout = fields.flag("knockout", false);
    filter.compositeSource = !fields.flag("hideObject", false);
    return filter;
}

Filter glowFilter(const Fields& fields)
{
    GlowFilter filter;
    filter.color = fields.color("color", "alpha", 0xFF0000, 1);
    filter.blur = fields.blur(6);
    filter.strength = fields.number("strength", 2);
    filter.inner = fields.flag("inner", false);
    filter.knockout = fields.flag("knockout", false);
    return filter;
}

Filter bevelFilter(const Fields& fields)
{
    BevelFilter filter;
    filter.highlightColor = fields.color("highlightColor", "highlightAlpha", 0xFFFFFF, 1);
    filter.shadowColor = fields.color("shadowColor", "shadowAlpha", 0, 1);
    filter.blur = fields.blur(4);
    filter.angle = fields.angle();
    filter.distance = fields.number("distance", 4);
    filter.strength = fields.number("strength", 1);
    filter.knockout = fields.flag("knockout", false);
    return filter;
}

Filter colorMatrixFilter(const Fields& fields)
{
    ColorMatrixFilter filter;
    const std::vector<double> values = fields.numbers("matrix");
    if (values.size() >= kMatrixSize)
        std::copy_n(values.begin(), kMatrixSize, filter.matrix.begin());
    return filter;
}

Filter convolutionFilter(const Fields& fields)
{
    ConvolutionFilter filter;
    filter.columns = std::clamp(static_cast<int>(fields.number("matrixX", 0)), 0, kMaxConvolutionSide);
    filter.rows = std::clamp(static_cast<int>(fields.number("matrixY", 0)), 0, kMaxConvolutionSide);
    filter.matrix = fields.numbers("matrix");
    filter.matrix.resize(static_cast<std::size_t>(filter.columns * filter.rows), 0);
    filter.divisor = fields.number("divisor", 1);
    filter.bias = fields.number("bias", 0);
    filter.preserveAlpha = fields.flag("preserveAlpha", true);
    filter.clamp = fields.flag("clamp", true);
    filter.defaultColor = fields.color("color", "alpha", 0, 0);
    return filter;
}

struct FilterClass {
    std::string_view name;
    Filter (*read)(const Fields&);
};

constexpr FilterClass kClasses[] = {
    {"BlurFilter", blurFilter},         {"DropShadowFilter", dropShadowFilter},
    {"GlowFilter", glowFilter},         {"BevelFilter", bevelFilter},
    {"ColorMatrixFilter", colorMatrixFilter}, {"ConvolutionFilter", convolutionFilter},
};

}

std::optional<Filter> filterOf(Machine& machine, const Value& value)
{
    Object* object = value.asObject();
    if (!object)
        return std::nullopt;
    Object* package = flashPackage(machine, "filters");
    for (const FilterClass& kind : kClasses) {
        if (machine.instanceOf(value, machine.get(package, kind.name)))
            return kind.read(Fields(machine, object));
    }
    return std::nullopt;
}

}
