#pragma once

#include <optional>

#include "movie/format/Filters.h"

namespace movie::script {

class Machine;
class Value;

// The filter a script's filter object of flash.filters describes, read through its properties
// as scripts see them (a property left unset keeps the class's default); none for any other value.
std::optional<Filter> filterOf(Machine& machine, const Value& value);

}
