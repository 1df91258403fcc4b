#pragma once

#include "movie/script/Function.h"

namespace movie::script {

class Machine;

// `filters` of clips, buttons and text fields (version 8 on): reading gives fresh copies of
// the filters drawn; a list of filter objects replaces them, its other entries skipped.
Value getDisplayFilters(Call& call);
Value setDisplayFilters(Call& call);

// Puts `filters` on MovieClip.prototype and Button.prototype.
void installDisplayFilters(Machine& machine);

}
