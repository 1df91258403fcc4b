#include "movie/script/KeyboardInput.h"

#include "movie/display/FocusedButton.h"
#include "movie/display/KeyPress.h"
#include "movie/script/DisplayProperties.h"
#include "movie/script/EventCalls.h"
#include "movie/script/MovieHost.h"
#include "movie/script/TabOrder.h"
#include "movie/script/TextFieldInput.h"

namespace movie::script {

namespace {

void tellFocusAndListeners(MovieHost& host, std::string_view message)
{
    // A focused text field hears its keys as text only.
    if (Object* focus = host.selection().focus(); focus && host.selection().keysReachFocus() && !focusedField(host))
        callEventHandler(host.machine(), focus, message);
    broadcastEvent(host.machine(), host.keys().object(), message);
}

void runClipEvents(RunContext& context, Playhead& root, std::uint32_t event)
{
    root.queueClipEventTree(context, event);
    runQueuedScripts(context);
}

void moveFocus(MovieHost& host, bool backwards)
{
    if (Object* next = nextTabStop(host, host.selection().focus(), backwards))
        host.selection().setFocus(host, next, SelectionObject::Shown::Now);
}

// A click without the pointer, while the focus shows: a button's own press and release
// actions come before each handler.
void pressFocus(MovieHost& host, RunContext& context)
{
    Object* focus = host.selection().focus();
    if (!focus || !host.selection().keysReachFocus() || focusedField(host) || !canTakeFocus(host, focus))
        return;
    const auto clip = host.clipOf(focus);
    if (!focusRectShown(host, clip ? focusRectHolder(*clip) : nullptr))
        return;
    if (clip)
        runButtonCondition(context, *clip, kOverUpToOverDown);
    callEventHandler(host.machine(), focus, "onPress");
    if (clip)
        runButtonCondition(context, *clip, kOverDownToOverUp);
    callEventHandler(host.machine(), focus, "onRelease");
}

void actOnFocus(MovieHost& host, RunContext& context, int code)
{
    switch (code) {
    case KeyCode::Tab: moveFocus(host, host.keys().keyboard().isDown(KeyCode::Shift)); break;
    case KeyCode::Enter:
    case KeyCode::Space: pressFocus(host, context); break;
    default: break;
    }
}

}

void keyDown(MovieHost& host, RunContext& context, Playhead& root, int code)
{
    host.keys().keyboard().keyDown(code);
    tellFocusAndListeners(host, "onKeyDown");
    runClipEvents(context, root, ClipEvent::KeyDown);
    if (!runKeyPress(context, root, keyPressCodeOf(code)))
        actOnFocus(host, context, code);
}

void keyUp(MovieHost& host, RunContext& context, Playhead& root, int code)
{
    host.keys().keyboard().keyUp(code);
    tellFocusAndListeners(host, "onKeyUp");
    runClipEvents(context, root, ClipEvent::KeyUp);
}

void keyboardLost(MovieHost& host)
{
    host.keys().keyboard().releaseAll();
    host.selection().setFocus(host, nullptr, SelectionObject::Shown::Now);
}

void mouseMoved(MovieHost& host, bool went)
{
    host.selection().mouseStirred();
    if (went)
        host.selection().pointerMoved(host);
}

void characterTyped(MovieHost& host, RunContext& context, Playhead& root, char32_t character)
{
    host.keys().keyboard().typed(character);
    // Control characters and the space are heard as their keys go down.
    const bool taken = character > 0x20 && character < 0x7F && runKeyPress(context, root, static_cast<int>(character));
    if (!taken)
        typeIntoFocus(host, character);
}

}
