#include "movie/script/DisplayFilters.h"

#include <algorithm>
#include <string>
#include <vector>

#include "movie/display/Playhead.h"
#include "movie/script/ButtonObject.h"
#include "movie/script/ClipMethodSupport.h"
#include "movie/script/DisplayProperties.h"
#include "movie/script/FilterObjects.h"
#include "movie/script/MovieHost.h"
#include "movie/script/NativeAccessors.h"
#include "movie/script/TextFieldObject.h"

namespace movie::script {

namespace {

// A list longer than this is read no further: no object draws that many filters.
constexpr double kMaxFilters = 1 << 12;

// The entry of the clip, button or text field on its parent's display list.
Instance* placedInstance(Call& call)
{
    if (const auto clip = hostOf(call).clipOf(call.self))
        return ownInstance(*clip);
    if (const auto* button = dynamic_cast<const ButtonObject*>(call.self.asObject())) {
        const auto playhead = button->playhead();
        return playhead ? ownInstance(*playhead) : nullptr;
    }
    if (const TextFieldObject* field = asTextField(call.self))
        return field->instance();
    return nullptr;
}

std::vector<Filter> filtersIn(Machine& machine, const Value& list)
{
    const double length = list.isObject() ? machine.toInteger(machine.get(list, "length")) : 0;
    const auto count = static_cast<std::size_t>(std::clamp(length, 0.0, kMaxFilters));
    machine.charge(count);
    std::vector<Filter> filters;
    for (std::size_t i = 0; i < count; ++i)
        if (auto filter = drawnFilter(machine.get(list, machine.atom(std::to_string(i)))))
            filters.push_back(std::move(*filter));
    return filters;
}

}

Value getDisplayFilters(Call& call)
{
    const Instance* instance = placedInstance(call);
    if (!instance)
        return {};
    std::vector<Value> copies;
    for (const Filter& filter : instance->filters)
        copies.push_back(newFilterObject(call.machine, filter));
    return call.machine.newArray(copies);
}

// The list is read before the object is looked up: reading it may run scripts.
Value setDisplayFilters(Call& call)
{
    std::vector<Filter> filters = filtersIn(call.machine, call.arg(0));
    if (Instance* instance = placedInstance(call))
        instance->filters = std::move(filters);
    return {};
}

void installDisplayFilters(Machine& machine)
{
    static constexpr NativeAccessor kFilters[] = {{"filters", getDisplayFilters, setDisplayFilters, DontEnum | OnlyVersion8}};
    for (const char* owner : {"MovieClip", "Button"})
        if (Object* prototype = machine.get(machine.get(machine.realm().global, owner), "prototype").asObject())
            defineAccessors(machine, prototype, kFilters);
}

}
