#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "movie/display/PointerTargets.h"
#include "movie/format/Geometry.h"
#include "movie/display/Playhead.h"

namespace movie {

// Follows the mouse over the pointer targets of one display tree (buttons, and clips that
// act as buttons): which one is hovered or pressed, the state a button shows, and the
// events its transitions run. A press captures its target until the release: only it hears
// of the pointer leaving and coming back, unless it tracks as a menu, which lets go of the
// pointer for other menu targets. A disabled target keeps its place but hears nothing.
// Positions are device pixels; each root says where it lies in the window.
class ButtonTracker {
public:
    using Roots = std::span<const PointerRoot>;

    bool move(RunContext& context, Roots roots, Point point);
    bool leave(RunContext& context, Roots roots);
    bool press(RunContext& context, Roots roots);
    bool release(RunContext& context, Roots roots);
    // Follows frames and scripts that changed what lies under a pointer that stayed still.
    bool refresh(RunContext& context, Roots roots);
    // Forgets the targets (a new movie); the pointer position stays.
    void reset();

    // Whether the pointer is over an enabled target that shows the hand cursor.
    bool overActiveButton() const;

private:
    enum class Phase { Idle, OverUp, OverDown, OutDown };
    enum class Transition {
        RollOver, RollOut, Press, Release, DragOut, DragOver, ReleaseOutside, MenuDragOver, MenuDragOut,
    };

    bool update(RunContext& context, Roots roots);
    bool updatePressed(RunContext& context, bool inside);
    bool transition(RunContext& context, Phase next, Transition event);
    bool show(RunContext& context);
    void dispatch(RunContext& context, Transition event);
    // The target of the current phase while it is on the stage; forgets it once it went.
    std::optional<PointerTarget> activeTarget(RunContext& context);
    void setActive(std::optional<PointerTarget> target);
    // The instance at the active target's place once a goto put a new one there.
    std::shared_ptr<Playhead> findAgain(Playhead& root) const;

    std::optional<Point> pointer_;
    bool mouseDown_ = false;
    // The hovered or pressed target; none when idle.
    std::weak_ptr<Playhead> active_;
    // Where it sits: depth and character at each level from its root.
    struct PathStep {
        int depth = 0;
        std::uint16_t characterId = 0;
    };
    std::vector<PathStep> activePath_;
    std::weak_ptr<Playhead> root_;
    PointerSettings activeSettings_;
    Phase phase_ = Phase::Idle;
};

}
