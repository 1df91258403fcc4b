#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace movie {
class Playhead;
}

namespace movie::script {

class Machine;
class MovieHost;
class Object;
class Value;

// The clip or button instance a focusable object stands for while it is on the stage, or null.
std::shared_ptr<Playhead> ownClipOnStage(Object* object);

// Whether a focused object (a clip, a button or a text field) is still on the stage.
bool focusOnStage(Object* object);
// The clip that is, or whose display list holds, a focused object; null once it left.
std::shared_ptr<Playhead> clipHoldingFocus(MovieHost& host, Object* object);

// tabIndex as a clip or a button keeps it: unset (undefined) for null and undefined, else a
// 32-bit integer, what does not fit being the lowest.
std::optional<std::int32_t> tabIndexFrom(Machine& machine, const Value& value);
Value tabIndexValue(std::optional<std::int32_t> index);

// Whether Selection.setFocus may give the keyboard's focus to `object`: a button or a text
// field on the stage, or a clip other than the root whose focusEnabled is true or that acts
// as a button (it has one of the handlers a button hears, even set to undefined).
bool canTakeFocus(MovieHost& host, Object* object);

// Where Tab (Shift+Tab: `backwards`) moves the focus from `current` (null: from nowhere).
// The stops are the visible buttons and clips whose tabEnabled is true, or while it is unset
// the buttons and the clips that act as buttons or have a tabIndex, and the input fields whose tabEnabled is not
// false, outside clips whose tabChildren is false. When any stop has a tabIndex, only those
// with one count, in the order of their indices (ties in the order of the display);
// otherwise stops go by the top left corner of their boxes on the stage, rows first, and of
// stops at one corner only the first in the display is visited. Null when there is no stop.
Object* nextTabStop(MovieHost& host, Object* current, bool backwards);

}
