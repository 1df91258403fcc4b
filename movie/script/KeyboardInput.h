#pragma once

namespace movie {
struct RunContext;
class Playhead;
}

namespace movie::script {

class MovieHost;

// The keyboard as the movie hears it, by the platform's key codes; `root` is the main timeline.
// A key down reaches, in turn: the focused clip's onKeyDown, the Key listeners, every
// onClipEvent(keyDown), and the first button (or every clip handler) listening for it by
// keyPress. A key no button took then acts on the focus: Tab moves it along the tab order
// (backwards with Shift), Enter and Space press and release a focused clip that acts as a
// button (a focused text field hears editing commands instead, from Player::editText).
void keyDown(MovieHost& host, RunContext& context, Playhead& root, int code);
// The focused clip's onKeyUp, the Key listeners, every onClipEvent(keyUp).
void keyUp(MovieHost& host, RunContext& context, Playhead& root, int code);
// A character typed: it is what Key.getAscii gives now, and the keyPress listeners of a
// printable character other than the space hear it; when no button took it, a focused input
// field does.
void characterTyped(MovieHost& host, RunContext& context, Playhead& root, char32_t character);
// The window lost the keyboard: no key is held any more, and the focus goes.
void keyboardLost(MovieHost& host);
// The mouse reported a move (`went`: to somewhere else). Keys no longer reach the focus; one
// that went somewhere else also ends the focus showing as if the pointer were over it.
void mouseMoved(MovieHost& host, bool went);

}
