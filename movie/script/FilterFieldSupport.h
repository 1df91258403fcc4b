#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "movie/script/FilterObjects.h"
#include "movie/script/Machine.h"

namespace movie::script {

// What the natives of the filter classes' properties share: they find the filter in the
// native slot of `this` and leave alone anything without one.

template <typename Visitor>
Value readWith(Call& call, Visitor&& visitor)
{
    FilterState* state = filterStateOf(call.self);
    return state ? std::visit(visitor, state->filter) : Value();
}

template <typename Visitor>
void writeWith(Call& call, Visitor&& visitor)
{
    if (FilterState* state = filterStateOf(call.self))
        std::visit(visitor, state->filter);
}

template <typename Kind>
Kind* kindOf(Call& call)
{
    FilterState* state = filterStateOf(call.self);
    return state ? std::get_if<Kind>(&state->filter) : nullptr;
}

// Lists from scripts: anything with a length, its entries read by index.
inline std::size_t listLength(Machine& machine, const Value& list, std::size_t most)
{
    const double length = machine.toInteger(machine.get(list, "length"));
    const auto count = static_cast<std::size_t>(std::clamp(length, 0.0, static_cast<double>(most)));
    machine.charge(count);
    return count;
}

inline Value entry(Machine& machine, const Value& list, std::size_t index)
{
    return machine.get(list, machine.atom(std::to_string(index)));
}

inline std::vector<double> numbers(Machine& machine, const Value& list, std::size_t count)
{
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = machine.toNumber(entry(machine, list, i));
    return values;
}

template <typename Item>
Value listOf(Machine& machine, std::span<const Item> items, auto show)
{
    std::vector<Value> values;
    values.reserve(items.size());
    for (const Item& item : items)
        values.emplace_back(show(item));
    return machine.newArray(values);
}

// The properties made of lists: a gradient's stops, the colour matrix, the kernel.
Value getColors(Call& call);
Value setColors(Call& call);
Value getAlphas(Call& call);
Value setAlphas(Call& call);
Value getRatios(Call& call);
Value setRatios(Call& call);
Value getColorMatrix(Call& call);
Value setColorMatrix(Call& call);
Value getKernel(Call& call);
Value setKernel(Call& call);
Value setKernelColumns(Call& call);
Value setKernelRows(Call& call);

// The displacement map's own properties.
Value getMapBitmap(Call& call);
Value setMapBitmap(Call& call);
Value getMapPoint(Call& call);
Value setMapPoint(Call& call);
Value getMode(Call& call);
Value setMode(Call& call);

}
