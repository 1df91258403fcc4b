#pragma once

#include <vector>

namespace movie {
class Playhead;
}

namespace movie::script {

class Machine;
class MovieHost;
class Object;
class Tracer;
class Value;

// The movie's Selection: which object holds the keyboard's focus, and a broadcaster whose
// listeners hear onSetFocus(oldFocus, newFocus). Clips, buttons and text fields take the focus.
class SelectionObject {
public:
    // Puts Selection on the globals.
    void install(Machine& machine);
    // The focused object; null when none is, or its clip has left the stage.
    Object* focus() const;
    // How a focus shows, as the pointer over it would: the object it leaves hears onRollOut,
    // the one it goes to onRollOver (buttons run their own over actions first). Every call
    // moves it, even to the focus again. Moves the keyboard makes show at once; a script's
    // show once the scripts running now are done (showPending()).
    enum class Shown { Now, AfterScripts };
    // Gives the focus to `next` (null for none) and shows it. A change then tells the old
    // focus onKillFocus(next), the new one onSetFocus(old), then the listeners.
    void setFocus(MovieHost& host, Object* next, Shown shown);
    // The pointer went somewhere else: a focus shown is shown no more.
    void pointerMoved(MovieHost& host);
    // Any report of the mouse moving, even to where it was, takes the keys' attention off the
    // focus until the focus is given again: the focus no longer hears keys nor is clicked by them.
    void mouseStirred() { keysReachFocus_ = false; }
    bool keysReachFocus() const { return keysReachFocus_; }
    // A focus that left the stage or was hidden goes, as if a script had taken it away.
    void forgetHidden(MovieHost& host);
    // So does a focus in `clip` (or `clip` itself), which is about to leave the stage.
    void forgetInside(MovieHost& host, const Playhead& clip);
    // Shows the focus moves scripts made since last time.
    void showPending(MovieHost& host);
    // The movie's _focusrect: whether the focus shows a rectangle, and the keyboard may
    // click what has it. Undefined and null leave it as it is.
    bool focusRectShown() const { return focusRect_; }
    void setFocusRect(const Value& value);
    // What the host's collections keep: Selection itself, the focus and what waits to be shown.
    void trace(Tracer& tracer) const;

private:
    void setFocusRect(double number);
    struct Highlight {
        Object* object = nullptr;
        bool over = false;
    };
    void show(MovieHost& host, Highlight highlight, Shown shown);
    void tellChange(MovieHost& host, Object* previous, Object* next);
    void forget(MovieHost& host);

    Object* object_ = nullptr;
    Object* focus_ = nullptr;
    bool highlighted_ = false;
    bool keysReachFocus_ = true;
    std::vector<Highlight> pending_;
    bool focusRect_ = true;
};

}
