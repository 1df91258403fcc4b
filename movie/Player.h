#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "movie/display/ButtonTracker.h"
#include "movie/format/Container.h"
#include "movie/render/DamageTracker.h"
#include "movie/format/Movie.h"
#include "movie/format/MovieFiles.h"
#include "movie/display/Playhead.h"
#include "movie/display/TextEditing.h"
#include "movie/render/Renderer.h"
#include "movie/script/SharedObjectStore.h"
#include "movie/sound/SoundPlayer.h"

namespace movie::script {
class MovieHost;
}

namespace movie {

// Plays one movie. The host supplies the time and the pixels: it calls tick()
// from a timer with a monotonic clock in milliseconds, and render() when tick()
// (or anything else) says the picture changed.
class Player {
public:
    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Replaces the current movie, shows frame 0 and starts playing.
    // On failure the player is left empty (totalFrames() == 0).
    // `files` are those the movie's scripts may load (none unless it came from a folder).
    LoadResult load(std::span<const std::uint8_t> file, MovieFiles files = {});
    // As load(), from a file; a file that cannot be read (missing, unreadable, too large)
    // leaves the current movie as it was.
    LoadResult loadFile(const std::filesystem::path& path);
    void unload();
    bool hasMovie() const { return movie_ != nullptr; }
    // The main timeline, for inspection; null without a movie.
    const Playhead* mainTimeline() const { return main_.get(); }
    // The movie's script machine and its clip objects; null without a movie.
    script::MovieHost* scripts() { return scripts_.get(); }
    // The most actions the scripts of one frame or one mouse event may run before they are
    // stopped (a runaway loop); the machine's own budget when not set. Kept across loads.
    void setActionBudget(std::size_t actions);

    void play();
    // Lets paused sound go on, leaving the main timeline stopped or playing as it is.
    void resumeSound();
    // Pauses the main timeline at the current frame (the control's Stop and StopPlay).
    void pause();
    bool isPlaying() const;
    // Shows frame n (0-based, clamped); playing or paused stays as it was.
    void gotoFrame(int frame);
    int currentFrame() const;
    int totalFrames() const;

    // 0xRRGGBB, or -1 for the movie's own background colour.
    void setBackgroundColor(std::int32_t color);
    std::int32_t backgroundColor() const { return backgroundOverride_; }

    // Advances as many frames as the clock says are due; returns whether a redraw is needed.
    // `audioFrames` counts the output frames the sound device has played of those mixAudio()
    // gave it; with it, a playing movie with stream sound follows the sound instead of nowMs.
    bool tick(std::int64_t nowMs, std::optional<std::int64_t> audioFrames = std::nullopt);
    // One frame step of every timeline, as a tick does; returns whether anything changed.
    bool step();
    bool needsRedraw() const { return dirty_; }

    // Draws the whole window: background, then the stage scaled to fit and centred.
    // `pixels` is 32-bit premultiplied BGRA, `strideBytes` apart per row.
    void render(std::uint32_t* pixels, int width, int height, std::ptrdiff_t strideBytes);
    // As render(), for a buffer that still holds the last picture drawn into it: redraws only
    // the part that changed since, and returns it (empty when nothing changed).
    PixelRect renderUpdate(std::uint32_t* pixels, int width, int height, std::ptrdiff_t strideBytes);

    // The mouse over the window, in the pixels render() draws; each returns whether a redraw is needed.
    // Buttons react as the pointer enters, presses, releases and leaves them.
    bool mouseMove(int x, int y);
    bool mouseDown();
    bool mouseUp();
    bool mouseLeave();
    // The keyboard, as the host window hears it: a key going down (again while held, for
    // auto-repeat) and up by the platform's key code (the virtual-key code of WM_KEYDOWN and
    // WM_KEYUP: letters as capitals, KeyCode in display/Keyboard.h), and each character
    // typed (WM_CHAR's, as one code point) after its key went down. keyboardLost() says the
    // window lost the keyboard (WM_KILLFOCUS): no key is held any more and the movie's focus
    // goes. Each returns whether a redraw is needed.
    bool keyDown(int keyCode);
    bool keyUp(int keyCode);
    bool character(char32_t character);
    bool keyboardLost();
    // An editing command for the focused text field, as the host maps its editing keys
    // (Backspace, Delete, the arrows, Home, End, Enter) after their key downs.
    bool editText(EditKey key);
    // Whether the pointer is over a button that takes clicks.
    bool cursorIsHand() const { return main_ && buttons_.overActiveButton(); }
    // Whether the movie hid the pointer (Mouse.hide()) while it is over the movie.
    bool pointerHidden() const;
    // The window size mouse positions refer to until the next render().
    void setViewSize(int width, int height);

    // Draws characters the movie's fonts lack; null for none. Not owned: it must outlive the player.
    void setSystemFont(SystemFont* font);

    // Stage size in pixels (0 × 0 without a movie) and frames per second.
    int stageWidth() const;
    int stageHeight() const;
    double frameRate() const;
    // True once since a stop-all-sounds action ran (the player has already stopped them).
    bool takeStopSoundsRequest();

    // Receives every trace() line of the movie's scripts (UTF-8, no line end); empty drops them.
    void setTraceHandler(std::function<void(std::string_view)> handler);
    // Where fscommand() calls go that the player leaves to its host ("fullscreen" and the like).
    // "quit" stops the movie here; "exec" and its kind, which would start programs, go nowhere.
    void setCommandHandler(std::function<void(std::string_view, std::string_view)> handler);
    // The movie asked to quit: it stays stopped until another is loaded.
    bool quit() const { return quit_; }
    // The scripts' clock: milliseconds since the movie loaded, advanced one frame interval
    // per frame step, so a headless run sees the same times as one at full speed.
    double scriptClock() const { return scriptClockMs_; }

    // Fills `frames` interleaved stereo frames at kOutputRate with the movie's sounds.
    void mixAudio(std::int16_t* out, std::size_t frames) { sound_.mix(out, frames); }
    void setMp3Decoders(Mp3DecoderFactory factory) { sound_.setMp3Decoders(std::move(factory)); }
    const SoundPlayer& sound() const { return sound_; }

private:
    double effectiveFrameRate() const;
    std::uint32_t backgroundPixel() const;
    // Draws the stage, placed on the canvas by `stage`, into one rectangle of the canvas.
    void draw(const Canvas& canvas, const PixelRect& area, const Matrix& stage);

    struct BufferIdentity {
        std::uint32_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        std::ptrdiff_t strideBytes = 0;
        std::uint32_t background = 0;

        bool operator==(const BufferIdentity&) const = default;
    };
    void tickByStream(std::int64_t audioFrames);
    // Shows the root a movie loaded into level 0 made, if one did.
    void followReplacedRoot();
    void runCommand(std::string_view command, std::string_view arguments);
    void playFrameSounds();
    void followStream(int previousFrame);
    void restartStream();
    Matrix toDevice() const;
    // The roots the pointer acts on, level 0 first, each at the place scripts gave it.
    std::vector<PointerRoot> pointerRoots() const;
    template <typename Event>
    bool mouseEvent(Event&& event, std::uint32_t clipEvent = 0);
    template <typename Event>
    bool keyEvent(Event&& event);

    std::unique_ptr<Movie> movie_;
    std::unique_ptr<RunContext> context_;
    // Outlives the scripts, which save to it as they go.
    script::SharedObjectStore sharedObjects_;
    std::unique_ptr<script::MovieHost> scripts_;
    std::shared_ptr<Playhead> main_;
    Renderer renderer_;
    DamageTracker damage_;
    BufferIdentity lastBuffer_;
    ButtonTracker buttons_;
    std::optional<Point> lastPointer_;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    std::int32_t backgroundOverride_ = -1;
    std::optional<std::int64_t> clockStart_;
    std::int64_t framesSinceStart_ = 0;
    bool dirty_ = true;
    SoundPlayer sound_;
    // Frames shown since the stream (re)started; the stream's clock says how many are due.
    std::int64_t streamFramesShown_ = 0;
    bool stopSoundsSeen_ = false;
    std::function<void(std::string_view)> traceHandler_;
    std::function<void(std::string_view, std::string_view)> commandHandler_;
    bool quit_ = false;
    double scriptClockMs_ = 0;
    std::optional<std::size_t> actionBudget_;
};

}
