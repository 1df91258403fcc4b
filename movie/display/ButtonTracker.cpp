/*
 * Follows the pointer over the buttons and clips of the given roots with a phase machine of Idle,
 * OverUp, OverDown and OutDown. move, leave, press, release and refresh record the pointer and
 * mouse state, then call update, which hit-tests and picks the next phase. transition sets that
 * phase, shows the matching button state and runs the button actions and clip events kEvents pairs
 * with the transition. The active clip is held weakly, with its depth and character path from its
 * root, so findAgain can find its replacement after it leaves the stage.
 */
#include "movie/display/ButtonTracker.h"

#include <cstddef>

namespace movie {

namespace {

struct TransitionEvents {
    ButtonCondition condition;
    std::uint32_t clipEvent;
};

// By ButtonTracker::Transition: the button actions and the clip events each one runs.
constexpr TransitionEvents kEvents[] = {
    {kIdleToOverUp, ClipEvent::RollOver},
    {kOverUpToIdle, ClipEvent::RollOut},
    {kOverUpToOverDown, ClipEvent::Press},
    {kOverDownToOverUp, ClipEvent::Release},
    {kOverDownToOutDown, ClipEvent::DragOut},
    {kOutDownToOverDown, ClipEvent::DragOver},
    {kOutDownToIdle, ClipEvent::ReleaseOutside},
    {kIdleToOverDown, ClipEvent::DragOver},
    {kOverDownToIdle, ClipEvent::DragOut},
};

ButtonState shownState(bool over, bool down)
{
    // Pressing decides first, so down gives Down whatever over says; only an unpressed pointer
    // tells Over from Up.
    return down ? ButtonState::Down : over ? ButtonState::Over : ButtonState::Up;
}

}

bool ButtonTracker::move(RunContext& context, Roots roots, Point point)
{
    pointer_ = point;
    return update(context, roots);
}

bool ButtonTracker::leave(RunContext& context, Roots roots)
{
    pointer_.reset();
    return update(context, roots);
}

bool ButtonTracker::press(RunContext& context, Roots roots)
{
    // The hit test runs before mouseDown_ is set, so a target newly under the pointer first rolls
    // over normally and the press then takes it to OverDown.
    bool changed = update(context, roots);
    mouseDown_ = true;
    if (phase_ == Phase::OverUp)
        changed |= transition(context, Phase::OverDown, Transition::Press);
    return changed;
}

bool ButtonTracker::release(RunContext& context, Roots roots)
{
    // Cleared first so the closing update treats the mouse as up and may roll over whatever is
    // under the pointer now.
    mouseDown_ = false;
    bool changed = false;
    if (phase_ == Phase::OverDown) {
        changed = transition(context, Phase::OverUp, Transition::Release);
    } else if (phase_ == Phase::OutDown) {
        changed = transition(context, Phase::Idle, Transition::ReleaseOutside);
        setActive(std::nullopt);
    }
    // Another target may be under the pointer now, or the handlers moved this one away.
    return update(context, roots) || changed;
}

bool ButtonTracker::refresh(RunContext& context, Roots roots)
{
    // With no pointer and no target there is nothing to hit or lose, so no redraw is reported.
    if (!pointer_ && active_.expired())
        return false;
    return update(context, roots);
}

void ButtonTracker::reset()
{
    mouseDown_ = false;
    setActive(std::nullopt);
    phase_ = Phase::Idle;
}

bool ButtonTracker::overActiveButton() const
{
    return (phase_ == Phase::OverUp || phase_ == Phase::OverDown) && activeSettings_.enabled &&
           activeSettings_.handCursor;
}

bool ButtonTracker::update(RunContext& context, Roots roots)
{
    // Called first because it may replace a clip that left the stage, or drop the target
    // altogether.
    const auto active = activeTarget(context);
    const auto hit = pointer_ ? findPointerTarget(context, roots, *pointer_) : std::nullopt;
    // Only the very clip already active counts as inside; another clip under the pointer is
    // outside it.
    const bool inside = active && hit && hit->clip == active->clip;
    if (inside)
        activeSettings_ = hit->settings;
    if (phase_ == Phase::OverDown || phase_ == Phase::OutDown) {
        bool changed = updatePressed(context, inside);
        // While a press holds a target no other can take over; only a press that ended here (menu
        // dragged out, target gone) lets one.
        if (phase_ != Phase::Idle)
            return changed;
        // A menu let go of the pointer: another menu under it takes it over.
        if (hit && hit->settings.enabled && hit->settings.trackAsMenu && mouseDown_) {
            setActive(hit);
            changed |= transition(context, Phase::OverDown, Transition::MenuDragOver);
        }
        return changed;
    }
    if (inside)
        return show(context);
    // A press that began elsewhere leaves the targets alone, but for menus.
    const bool takes = hit && hit->settings.enabled && (!mouseDown_ || hit->settings.trackAsMenu);
    bool changed = false;
    if (active) {
        // The old target rolls out before the new one rolls over, so their events run in that
        // order.
        changed = transition(context, Phase::Idle, Transition::RollOut);
        setActive(std::nullopt);
    }
    if (takes) {
        setActive(hit);
        changed |= mouseDown_ ? transition(context, Phase::OverDown, Transition::MenuDragOver)
                              : transition(context, Phase::OverUp, Transition::RollOver);
    }
    return changed;
}

// The pressed target as the pointer leaves it or comes back.
bool ButtonTracker::updatePressed(RunContext& context, bool inside)
{
    // The pressed clip is gone with no replacement: the press ends without any event.
    if (active_.expired()) {
        phase_ = Phase::Idle;
        return false;
    }
    if (phase_ == Phase::OverDown && !inside) {
        if (!activeSettings_.trackAsMenu)
            return transition(context, Phase::OutDown, Transition::DragOut);
        const bool changed = transition(context, Phase::Idle, Transition::MenuDragOut);
        setActive(std::nullopt);
        return changed;
    }
    if (phase_ == Phase::OutDown && inside)
        return transition(context, Phase::OverDown, Transition::DragOver);
    return show(context);
}

bool ButtonTracker::transition(RunContext& context, Phase next, Transition event)
{
    // The phase is set before show and dispatch so both see it; a transition always counts as a
    // change since events ran.
    phase_ = next;
    show(context);
    dispatch(context, event);
    return true;
}

// Puts the state of the current phase on a button, unless it already shows it.
bool ButtonTracker::show(RunContext& context)
{
    const auto target = activeTarget(context);
    if (!target || !target->button)
        return false;
    // Dragged out while pressed, a button shows its over state.
    const ButtonState state = shownState(phase_ != Phase::Idle, phase_ == Phase::OverDown);
    const Timeline& timeline = target->button->state(state);
    // Comparing timeline addresses keeps a state the clip already shows from being put on it
    // again.
    if (&target->clip->timeline() == &timeline)
        return false;
    target->clip->showState(context, timeline);
    runQueuedScripts(context);
    return true;
}

void ButtonTracker::dispatch(RunContext& context, Transition event)
{
    const auto target = activeTarget(context);
    // A disabled target goes through its states without hearing of them.
    if (!target || !target->settings.enabled)
        return;
    // Indexed by the enum's value, so each Transition needs its row at the same position.
    const TransitionEvents& events = kEvents[static_cast<std::size_t>(event)];
    if (target->button) {
        const auto parent = target->clip->parent();
        for (const auto& action : target->button->actions) {
            if (!(action.conditions & events.condition))
                continue;
            // Each list may change the frame and take the button away.
            if (!parent || !target->clip->onStage())
                return;
            runScript(context, *parent, action.bytecode);
        }
    }
    // Clip events still run after the button actions as long as the clip stays on stage.
    if (target->clip->onStage())
        target->clip->runClipEvent(context, events.clipEvent);
    runQueuedScripts(context);
}

std::optional<PointerTarget> ButtonTracker::activeTarget(RunContext& context)
{
    auto clip = active_.lock();
    // A clip that left the stage is looked for again along its saved path from the root.
    if (!clip || !clip->onStage()) {
        const auto root = root_.lock();
        clip = root ? findAgain(*root) : nullptr;
        if (!clip) {
            setActive(std::nullopt);
            return std::nullopt;
        }
        active_ = clip;
    }
    return pointerTarget(context, *clip);
}

void ButtonTracker::setActive(std::optional<PointerTarget> target)
{
    active_ = target ? target->clip : nullptr;
    activeSettings_ = target ? target->settings : PointerSettings{};
    activePath_.clear();
    if (!target) {
        phase_ = Phase::Idle;
        return;
    }
    std::shared_ptr<Playhead> at = target->clip;
    for (auto parent = at->parent(); parent; at = parent, parent = parent->parent()) {
        for (const auto& [depth, instance] : parent->displayList())
            if (instance.sprite.get() == at.get())
                activePath_.insert(activePath_.begin(), {depth, instance.characterId});
    }
    // The walk ends at the topmost timeline, which findAgain starts from.
    root_ = at;
}

std::shared_ptr<Playhead> ButtonTracker::findAgain(Playhead& root) const
{
    std::shared_ptr<Playhead> at = root.shared_from_this();
    for (const PathStep& step : activePath_) {
        const Instance* instance = at->instanceAt(step.depth);
        if (!instance || instance->characterId != step.characterId || !instance->sprite)
            return nullptr;
        at = instance->sprite.shared();
    }
    // An empty path would lead back to the root itself, which is never a target, so that finds
    // nothing.
    return at == root.shared_from_this() ? nullptr : at;
}

}
