#include "movie/script/SelectionObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "movie/display/EditText.h"
#include "movie/display/FocusedButton.h"
#include "movie/display/Playhead.h"
#include "movie/script/ClipMethodSupport.h"
#include "movie/script/EventCalls.h"
#include "movie/script/MovieHost.h"
#include "movie/script/TabOrder.h"
#include "movie/script/TextFieldInput.h"
#include "movie/script/TextFieldObject.h"
#include "movie/script/library/Library.h"

namespace movie::script {

namespace {

// A script that moves the focus in a loop shows only so many of its moves.
constexpr std::size_t kMaxPendingHighlights = 1024;
// The version whose reading of a text as a number _focusrect uses, whatever the movie's.
constexpr int kTextAsNumberVersion = 7;

Value getFocus(Call& call)
{
    MovieHost& host = hostOf(call);
    Object* focus = host.selection().focus();
    if (!focus)
        return Value::null();
    return call.machine.string(host.targetPath(focus, false));
}

// An object, or a target path from the running timeline; undefined and null take the focus
// away. Gives whether the focus went where it was asked to.
Value setFocus(Call& call)
{
    MovieHost& host = hostOf(call);
    const Value target = call.arg(0);
    if (target.isNullish()) {
        host.selection().setFocus(host, nullptr, SelectionObject::Shown::AfterScripts);
        return true;
    }
    Object* next = target.isString() ? host.resolveTarget(host.runningTimeline(), target.string()->view())
                                     : target.asObject();
    if (!canTakeFocus(host, next))
        return false;
    host.selection().setFocus(host, next, SelectionObject::Shown::AfterScripts);
    return true;
}

// The focused field's selection, kept within its text now; null without one.
TextSelection* focusedSelection(Call& call)
{
    TextFieldObject* object = focusedField(hostOf(call));
    if (!object || object->focusPending)
        return nullptr;
    object->selection.clampTo(object->field()->text().size());
    return &object->selection;
}

Value getBeginIndex(Call& call)
{
    const TextSelection* selection = focusedSelection(call);
    return selection ? Value(static_cast<double>(selection->begin())) : Value(-1);
}

Value getEndIndex(Call& call)
{
    const TextSelection* selection = focusedSelection(call);
    return selection ? Value(static_cast<double>(selection->end())) : Value(-1);
}

Value getCaretIndex(Call& call)
{
    const TextSelection* selection = focusedSelection(call);
    return selection ? Value(static_cast<double>(selection->caret)) : Value(-1);
}

// Without an end the selection keeps its own; indices outside the text come to its ends.
Value setSelection(Call& call)
{
    TextFieldObject* object = focusedField(hostOf(call));
    if (!object || call.args.empty())
        return {};
    const auto length = static_cast<std::int64_t>(object->field()->text().size());
    const auto index = [&](std::size_t i) {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(call.machine.toInt32(call.arg(i)), 0, length));
    };
    object->selection.clampTo(object->field()->text().size());
    object->selection.select(index(0), call.args.size() < 2 ? object->selection.end() : index(1));
    object->focusPending = false;
    return {};
}

bool shownOnStage(std::shared_ptr<Playhead> clip)
{
    for (auto parent = clip->parent(); parent; clip = parent, parent = clip->parent()) {
        const Instance* instance = parent->instanceOf(*clip);
        if (!instance || !instance->visible)
            return false;
    }
    return true;
}

bool focusShown(Object* focus)
{
    if (const TextFieldObject* field = asTextField(focus)) {
        const Instance* instance = field->instance();
        const auto parent = field->parent();
        return field->field() && instance && instance->visible && parent && shownOnStage(parent);
    }
    const auto clip = ownClipOnStage(focus);
    return clip && shownOnStage(clip);
}

// As the pointer entering or leaving it would; a button runs its own actions first. A text
// field shows its focus by its caret alone.
void rollOverOrOut(MovieHost& host, Object* object, bool over)
{
    if (TextFieldObject* field = asTextField(object)) {
        field->focusPending = false;
        return;
    }
    if (const auto clip = host.clipOf(object))
        runButtonCondition(host.context(), *clip, over ? kIdleToOverUp : kOverUpToIdle);
    callEventHandler(host.machine(), object, over ? "onRollOver" : "onRollOut");
}

constexpr NativeMethod kMethods[] = {
    {"getBeginIndex", getBeginIndex}, {"getCaretIndex", getCaretIndex}, {"getEndIndex", getEndIndex},
    {"getFocus", getFocus},         {"setFocus", setFocus},         {"setSelection", setSelection},
};

}

void SelectionObject::install(Machine& machine)
{
    object_ = machine.newObject();
    for (const NativeMethod& method : kMethods)
        machine.defineMethod(object_, method.name, method.native, DontEnum | ReadOnly);
    initializeBroadcaster(machine, object_);
    machine.realm().global->put(machine.atom("Selection"), object_, DontEnum);
}

Object* SelectionObject::focus() const
{
    return focusOnStage(focus_) ? focus_ : nullptr;
}

void SelectionObject::setFocus(MovieHost& host, Object* next, Shown shown)
{
    Object* previous = focus();
    focus_ = next;
    keysReachFocus_ = true;
    // A field given the focus has all its text selected.
    if (TextFieldObject* field = focusedField(host)) {
        field->selection.select(0, field->field()->text().size());
        field->focusPending = shown == Shown::AfterScripts;
    }
    if (previous && std::exchange(highlighted_, false))
        show(host, {previous, false}, shown);
    if (next) {
        highlighted_ = true;
        show(host, {next, true}, shown);
    }
    if (previous != next)
        tellChange(host, previous, next);
}

void SelectionObject::tellChange(MovieHost& host, Object* previous, Object* next)
{
    Machine& machine = host.machine();
    const Value oldFocus = previous ? Value(previous) : Value::null();
    const Value newFocus = next ? Value(next) : Value::null();
    if (previous)
        callEventHandler(machine, previous, "onKillFocus", std::span(&newFocus, 1));
    if (next)
        callEventHandler(machine, next, "onSetFocus", std::span(&oldFocus, 1));
    const Value both[] = {oldFocus, newFocus};
    broadcastEvent(machine, object_, "onSetFocus", both);
}

void SelectionObject::show(MovieHost& host, Highlight highlight, Shown shown)
{
    if (shown == Shown::Now)
        rollOverOrOut(host, highlight.object, highlight.over);
    else if (pending_.size() < kMaxPendingHighlights)
        pending_.push_back(highlight);
}

void SelectionObject::forgetHidden(MovieHost& host)
{
    if (focus_ && !focusShown(focus_))
        forget(host);
}

void SelectionObject::forgetInside(MovieHost& host, const Playhead& leaving)
{
    for (auto at = clipHoldingFocus(host, focus()); at; at = at->parent()) {
        if (at.get() == &leaving) {
            forget(host);
            return;
        }
    }
}

void SelectionObject::forget(MovieHost& host)
{
    Object* lost = std::exchange(focus_, nullptr);
    highlighted_ = false;
    tellChange(host, lost, nullptr);
}

void SelectionObject::pointerMoved(MovieHost& host)
{
    Object* shown = focus();
    if (shown && std::exchange(highlighted_, false))
        rollOverOrOut(host, shown, false);
}

void SelectionObject::showPending(MovieHost& host)
{
    for (const Highlight& highlight : std::exchange(pending_, {}))
        rollOverOrOut(host, highlight.object, highlight.over);
}

void SelectionObject::setFocusRect(double number)
{
    if (!std::isnan(number))
        focusRect_ = number != 0;
}

void SelectionObject::setFocusRect(const Value& value)
{
    // Numbers count as shown unless zero, and NaN changes nothing; a text counts as the number
    // it reads as in any version; objects never.
    switch (value.type()) {
    case Type::Undefined:
    case Type::Null: return;
    case Type::Boolean: focusRect_ = value.boolean(); return;
    case Type::Object: focusRect_ = false; return;
    case Type::Number: setFocusRect(value.number()); return;
    case Type::String: setFocusRect(stringToNumber(value.string()->view(), kTextAsNumberVersion)); return;
    }
}

void SelectionObject::trace(Tracer& tracer) const
{
    tracer.mark(object_);
    tracer.mark(focus_);
    for (const Highlight& highlight : pending_)
        tracer.mark(highlight.object);
}

}
