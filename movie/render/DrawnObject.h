#pragma once

#include "movie/display/Playhead.h"

namespace movie {

// What the renderer draws as one object: an instance a display list holds, or a root timeline
// at its place on the stage, which no display list holds.
struct DrawnObject {
    const Instance& placed;
    // The timeline it shows: a clip's, or the root itself; null for a shape, text or bitmap.
    const Playhead* timeline = nullptr;
};

inline DrawnObject placedObject(const Instance& instance)
{
    return {instance, instance.sprite.get()};
}

}
