#pragma once

#include <span>
#include <string_view>

#include "movie/script/Function.h"

namespace movie::script {

// A property of a filter class's prototype, read and written through natives that convert
// what scripts give as the platform did.
struct FilterField {
    const char* name;
    Native get;
    Native set;
};

// The properties of the filter kind at `index` of ScriptFilter, in the order the platform
// defined them.
std::span<const FilterField> filterFields(std::size_t index);
// The setter of a property of that kind by name, or null.
Native filterFieldSetter(std::size_t index, std::string_view name);

}
