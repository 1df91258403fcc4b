#pragma once

#include <optional>

#include "movie/format/Timeline.h"

namespace movie::script {

class Machine;
class Value;

// A mode by its exact name, or by its number taken as a byte; nothing for anything else.
std::optional<BlendMode> blendModeOf(Machine& machine, const Value& value);

// Puts blendMode, cacheAsBitmap and opaqueBackground on clips (version 8 on): how a clip is
// composited onto what lies under it.
void installClipCompositing(Machine& machine);

}
