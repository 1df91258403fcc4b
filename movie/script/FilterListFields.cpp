#include <algorithm>
#include <cmath>
#include <optional>

#include "movie/script/FilterFieldSupport.h"

namespace movie::script {

namespace {

using Stops = decltype([](auto& f) -> std::vector<GradientStop>* {
    if constexpr (requires { f.stops; })
        return &f.stops;
    else
        return nullptr;
});

std::vector<GradientStop>* stopsOf(FilterState* state)
{
    return state ? std::visit([](auto& f) { return Stops{}(f); }, state->filter) : nullptr;
}

// The stops in use, shown one part at a time.
Value stopList(Call& call, double (*show)(const GradientStop&))
{
    FilterState* state = filterStateOf(call.self);
    const std::vector<GradientStop>* stops = stopsOf(state);
    if (!stops)
        return {};
    return listOf(call.machine, std::span(stops->data(), std::min(state->stopCount, stops->size())), show);
}

// Gives each stop in use its part from `values`; `count` says how many stops are in use after.
void updateStops(Call& call, const std::vector<double>& values, void (*store)(GradientStop&, double),
                 std::optional<std::size_t> count)
{
    FilterState* state = filterStateOf(call.self);
    std::vector<GradientStop>* stops = stopsOf(state);
    if (!stops)
        return;
    if (count)
        state->stopCount = std::min(*count, stops->size());
    for (std::size_t i = 0; i < state->stopCount && i < values.size(); ++i)
        store((*stops)[i], values[i]);
}

std::size_t stopsInUse(Call& call)
{
    FilterState* state = filterStateOf(call.self);
    return state ? state->stopCount : 0;
}

// Scripts may keep a kernel longer than any drawn; past this its tail is dropped.
constexpr std::size_t kMaxKernelLength = 1 << 16;

// The weights never run short of the columns and rows.
void coverKernel(ConvolutionFilter& filter)
{
    const auto covered = static_cast<std::size_t>(filter.columns) * static_cast<std::size_t>(filter.rows);
    if (filter.matrix.size() < covered)
        filter.matrix.resize(covered, 0);
}

template <int ConvolutionFilter::*side>
Value setKernelSide(Call& call)
{
    const int size = std::clamp(call.machine.toInt32(call.arg(0)), 0, kMaxConvolutionSide);
    if (ConvolutionFilter* filter = kindOf<ConvolutionFilter>(call)) {
        filter->*side = size;
        coverKernel(*filter);
        call.machine.heap().recharge(*filterStateOf(call.self));
    }
    return {};
}

Value numberList(Machine& machine, std::span<const double> numbers)
{
    return listOf(machine, numbers, [](double v) { return v; });
}

}

Value getColors(Call& call)
{
    return stopList(call, [](const GradientStop& stop) {
        return static_cast<double>(stop.color.r << 16 | stop.color.g << 8 | stop.color.b);
    });
}

Value getAlphas(Call& call)
{
    return stopList(call, [](const GradientStop& stop) { return stop.color.a / 255.0; });
}

Value getRatios(Call& call)
{
    return stopList(call, [](const GradientStop& stop) { return static_cast<double>(stop.ratio); });
}

// The colours say how many stops there are; their alphas and ratios stay as they were.
Value setColors(Call& call)
{
    const Value list = call.arg(0);
    if (list.isNullish())
        return {};
    Machine& machine = call.machine;
    const std::vector<double> values = numbers(machine, list, listLength(machine, list, kGradientSlots));
    updateStops(call, values, [](GradientStop& stop, double value) {
        const std::uint32_t rgb = toUint32(value);
        stop.color.r = static_cast<std::uint8_t>(rgb >> 16);
        stop.color.g = static_cast<std::uint8_t>(rgb >> 8);
        stop.color.b = static_cast<std::uint8_t>(rgb);
    }, values.size());
    return {};
}

// Every stop in use takes an alpha, an entry the list lacks reading as opaque. Gradient
// alphas round to the nearest 1/255.
Value setAlphas(Call& call)
{
    const Value list = call.arg(0);
    if (list.isNullish())
        return {};
    const std::vector<double> values = numbers(call.machine, list, stopsInUse(call));
    updateStops(call, values, [](GradientStop& stop, double alpha) {
        stop.color.a = static_cast<std::uint8_t>(std::isnan(alpha) ? 255 : std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    }, std::nullopt);
    return {};
}

// A shorter list of ratios leaves fewer stops in use.
Value setRatios(Call& call)
{
    const Value list = call.arg(0);
    if (list.isNullish())
        return {};
    Machine& machine = call.machine;
    const std::vector<double> values =
        numbers(machine, list, std::min(stopsInUse(call), listLength(machine, list, kGradientSlots)));
    updateStops(call, values, [](GradientStop& stop, double ratio) {
        stop.ratio = static_cast<std::uint8_t>(std::clamp(toInt32(ratio), 0, 255));
    }, values.size());
    return {};
}

Value getColorMatrix(Call& call)
{
    const ColorMatrixFilter* filter = kindOf<ColorMatrixFilter>(call);
    return filter ? numberList(call.machine, filter->matrix) : Value();
}

// Twenty numbers from whatever is given, what it lacks reading as NaN.
Value setColorMatrix(Call& call)
{
    const Value list = call.arg(0);
    if (list.isNullish())
        return {};
    const std::vector<double> values = numbers(call.machine, list, ColorMatrixFilter{}.matrix.size());
    if (ColorMatrixFilter* filter = kindOf<ColorMatrixFilter>(call))
        std::copy(values.begin(), values.end(), filter->matrix.begin());
    return {};
}

Value getKernel(Call& call)
{
    const ConvolutionFilter* filter = kindOf<ConvolutionFilter>(call);
    return filter ? numberList(call.machine, filter->matrix) : Value();
}

// The weights as given, what the columns and rows cover beyond them reading as 0.
Value setKernel(Call& call)
{
    const Value list = call.arg(0);
    if (list.isNullish())
        return {};
    Machine& machine = call.machine;
    std::vector<double> values = numbers(machine, list, listLength(machine, list, kMaxKernelLength));
    if (ConvolutionFilter* filter = kindOf<ConvolutionFilter>(call)) {
        filter->matrix = std::move(values);
        coverKernel(*filter);
        machine.heap().recharge(*filterStateOf(call.self));
    }
    return {};
}

Value setKernelColumns(Call& call)
{
    return setKernelSide<&ConvolutionFilter::columns>(call);
}

Value setKernelRows(Call& call)
{
    return setKernelSide<&ConvolutionFilter::rows>(call);
}

}
