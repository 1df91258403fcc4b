#pragma once
#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "framework/Gdi.h"
#include "framework/Wnd.h"
#include "app/AudioOutput.h"
#include "app/SoundFeeder.h"
#include "movie/format/Container.h"

namespace movie {
class Player;
}
class GdiGlyphSource;

// The movie control: a child window that hosts the built-in movie engine and
// offers the operations the player drives. A control whose window could not
// be created ignores every call and answers every query with 0 or false.
// What the movie or the child asks of the player reaches the parent as a
// WM_COMMAND notification; the parent decides.
class CShockwaveFlash : public CWnd {
public:
    // Notification codes (never BN_CLICKED, which a dialog takes for its own buttons).
    static constexpr WORD kNotifyDoubleClick = 1;
    static constexpr WORD kNotifyFullScreen = 2;
    static constexpr WORD kNotifyWindowed = 3;

    CShockwaveFlash();
    ~CShockwaveFlash() override;

    static const wchar_t* ClassName();
    // Registers the window class; done once at start-up before any control is created.
    static bool RegisterWindowClass();

    virtual bool Create(const wchar_t* windowName, DWORD style, const RECT& rect, HWND parent,
                        UINT id);

    // 0x00RRGGBB behind and around the stage; -1 for the movie's own colour.
    void SetBackgroundColor(long color);
    // Ok, or why the file did not load: one that cannot be read leaves the current movie
    // playing, one that is not a movie leaves the control empty. Without a window, or in a
    // layer other than 0, nothing is read.
    movie::LoadResult LoadMovie(long layer, const std::wstring& path);
    void Stop();
    void Play();
    void StopPlay();
    bool IsPlaying();
    void GotoFrame(long frame);
    long CurrentFrame();
    long TotalFrames();
    bool HasMovie();
    // Frames per second of the movie (0 without one).
    double FrameRate();
    // Silences the control's own sound output, whatever the system's master mute does.
    void SetSoundMuted(bool muted);

    // Milliseconds between clock ticks while a movie is loaded.
    static constexpr UINT kTickMs = 10;

protected:
    int OnCreate(CREATESTRUCTW& cs) override;
    void OnDraw(HDC dc) override;
    void OnDestroy() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // The player with the lock the sound thread mixes under, held while this lives: a temporary
    // for one call, a named one to make several calls (and the output's) one step.
    class CEngine {
    public:
        CEngine(std::mutex& lock, movie::Player& player) : m_guard(lock), m_player(player) {}
        movie::Player* operator->() const { return &m_player; }

    private:
        std::scoped_lock<std::mutex> m_guard;
        movie::Player& m_player;
    };
    CEngine Engine() { return CEngine(m_engineLock, *m_player); }

    bool Usable() const { return IsWindow(); }
    void OnTick();
    // Steps the frames that are due; true when the picture changed.
    bool Advance();
    void UpdateFrame();
    void Repaint();
    void StartSoundOutput();
    void StopSoundOutput();
    // Mouse messages for the movie's buttons; each repaints when the player asks.
    void OnMouseMove(LPARAM lParam);
    void OnButtonDown();
    void OnButtonUp();
    void OnMouseLeave();
    bool OnSetCursor(WPARAM wParam, LPARAM lParam);
    // The keyboard, once a click gave the movie the focus; each repaints when the player asks.
    void OnKey(bool down, WPARAM key);
    bool KeyChanges(bool down, int code);
    void OnChar(WPARAM character);
    void OnKillFocus();
    void OnPress(LPARAM lParam);
    void OnDoubleClick(LPARAM lParam);
    // fscommand() calls the engine leaves to its host; they come while the movie's scripts run.
    void OnMovieCommand(std::string_view command, std::string_view arguments);
    void NotifyParent(WORD code);

    // Declared before the player, which draws with it until it goes.
    std::unique_ptr<GdiGlyphSource> m_glyphs;
    // Guards the player and the output: the sound thread mixes and queues under it.
    std::mutex m_engineLock;
    std::unique_ptr<movie::Player> m_player;
    // Closed when there is no sound device: the movie then follows the wall clock, silently.
    CAudioOutput m_audio;
    // Runs while the output is open; it goes before the output and the player do.
    std::optional<CSoundFeeder> m_feeder;
    CDibSection m_frame;
    bool m_frameStale = true;
    bool m_trackingLeave = false;
    // The movie stopped itself on its first frame: the host's first Play keeps it there.
    bool m_stoppedItselfOnLoad = false;
    // The first half of a character typed as two UTF-16 halves, until the second comes.
    char32_t m_highSurrogate = 0;
    static constexpr UINT_PTR kTickTimer = 1;
};
