#pragma once

#include <memory>
#include <optional>
#include <span>

#include "movie/display/Playhead.h"
#include "movie/display/ScriptHost.h"
#include "movie/format/Button.h"
#include "movie/format/Geometry.h"

namespace movie {

// What the pointer acts on: a button instance, or a clip that acts as one (it has handlers
// of button events). Shapes and clips without such handlers let the pointer through.
struct PointerTarget {
    std::shared_ptr<Playhead> clip;
    // The button's definition; null for a clip.
    const ButtonDefinition* button = nullptr;
    PointerSettings settings;
};

// How scripts set the clip or button up for the pointer (defaults without scripts).
PointerTarget pointerTarget(RunContext& context, Playhead& clip);

// A root timeline the pointer acts on, and where its twips lie in the window.
struct PointerRoot {
    Playhead* timeline = nullptr;
    Matrix toDevice;
};

// The topmost target whose hit area holds the device point, in the roots drawn last first;
// invisible ones and those a mask hides from it are passed over. A clip that acts as a button
// takes the pointer for everything inside it. Disabled targets are found too: the caller decides.
std::optional<PointerTarget> findPointerTarget(RunContext& context, std::span<const PointerRoot> roots, Point point);


}
