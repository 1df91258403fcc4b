/*
 * Tests the movie control by building small movies with the swf writer, saving them in a temporary
 * folder and loading them into a control that is a child of a popup parent. Each test drives the
 * control through its methods or through window messages sent to it directly. It then pumps
 * messages for a set time and checks the current frame, the playing state, screen pixels, the
 * cursor, keyboard focus or the notification codes the parent received. The frame counters count
 * from zero, so a five-frame movie ends on frame 4. A last test covers the mixer on a machine
 * without a mixer device.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "GameInPlayer.h"
#include "SwfButtonWriter.h"
#include "SwfWriter.h"
#include "app/Mixer.h"
#include "app/ShockwaveFlash.h"
#include "support/MessagePump.h"
#include "support/TempFiles.h"

namespace {
// The child ID given to Create, which GetDlgCtrlID must then return.
constexpr UINT kControlId = 1028;

// A 100 × 100 stage with a red square in its left half, `frames` frames long
// at 20 frames per second; with `stopAtEnd` the last frame stops the movie.
std::wstring WriteMovie(const TempDir& dir, const wchar_t* name, int frames, bool stopAtEnd)
{
    swf::Movie movie(100, 100, 20);
    movie.background(swf::Color{0, 0, 255});
    // Shape coordinates are in twips, twenty to a pixel, so 50 * 20 spans the left 50 of the 100
    // stage pixels.
    movie.defineShape(1, swf::ShapeBuilder::filledRectangle(0, 0, 50 * 20, 100 * 20,
                                                            swf::Color{255, 0, 0}));
    movie.placeObject(1, 1);
    for (int i = 0; i < frames; ++i) {
        // The stop is added before that frame's showFrame, so it runs on the last frame.
        if (stopAtEnd && i == frames - 1)
            movie.actions(swf::Actions().stop());
        movie.showFrame();
    }
    const swf::Bytes bytes = movie.finish();
    const std::wstring path = dir.File(name);
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// A 100 × 100 stage, three frames long, with a button over its left half that goes to frame 2
// when clicked; the first frame runs `firstFrame` (by default, it stops).
std::wstring WriteButtonMovie(const TempDir& dir, const wchar_t* name, const swf::Actions& firstFrame = swf::Actions().stop())
{
    swf::Movie movie(100, 100, 20);
    movie.background(swf::Color{0, 0, 255});
    movie.defineShape(1, swf::ShapeBuilder::filledRectangle(0, 0, 50 * 20, 100 * 20,
                                                            swf::Color{255, 0, 0}));
    // The button draws shape 1 in every state and uses it as its hit area, so only the left half
    // reacts to the mouse.
    swf::ButtonBuilder button;
    button.add({swf::kUp | swf::kOver | swf::kDown | swf::kHitTest, 1, 1});
    button.on(swf::kRelease, swf::Actions().gotoFrame(2));
    // The button is written as definition 2, after shape 1.
    movie.tag(swf::kDefineButton2, button.encode2(2));
    // The button is placed and the first frame's actions come before the first of the three
    // showFrame calls, so they run on frame 0.
    movie.placeObject(1, 2).actions(firstFrame).showFrame().showFrame().showFrame();
    const swf::Bytes bytes = movie.finish();
    const std::wstring path = dir.File(name);
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// A stopped 100 × 100 stage, three frames long, whose button listens for keys: Enter goes to
// frame 3, the left arrow back to frame 1.
std::wstring WriteKeyMovie(const TempDir& dir, const wchar_t* name)
{
    // The key code is shifted nine bits up into the key part of the button's condition value, so
    // `on` takes it just as it takes kRelease.
    constexpr std::uint16_t kEnter = 13 << 9;
    constexpr std::uint16_t kLeft = 1 << 9;
    swf::Movie movie(100, 100, 20);
    // A 10 × 10 square only: the key actions do not depend on where the pointer is, and the test
    // clicks outside it.
    movie.defineShape(1, swf::ShapeBuilder::filledRectangle(0, 0, 10 * 20, 10 * 20, swf::Color{255, 0, 0}));
    swf::ButtonBuilder button;
    button.add({swf::kUp | swf::kOver | swf::kDown | swf::kHitTest, 1, 1});
    button.on(kEnter, swf::Actions().gotoFrame(2));
    // Frame 0 is the first frame, where the movie started.
    button.on(kLeft, swf::Actions().gotoFrame(0));
    movie.tag(swf::kDefineButton2, button.encode2(2));
    movie.placeObject(1, 2).actions(swf::Actions().stop()).showFrame().showFrame().showFrame();
    const swf::Bytes bytes = movie.finish();
    const std::wstring path = dir.File(name);
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// A parent that keeps the notification codes its children send.
class NotifiedParent : public CWnd {
public:
    // Kept in the order the WM_COMMAND messages arrived, so tests can compare the whole sequence.
    std::vector<WORD> codes;

protected:
    // The notification code is the high word of wParam; returning true marks the command as
    // handled.
    bool OnCommand(WPARAM wParam, LPARAM) override
    {
        codes.push_back(HIWORD(wParam));
        return true;
    }
};

class MovieControl : public testing::Test {
protected:
    void SetUp() override
    {
        // The class must be registered before Create can make a control of it.
        ASSERT_TRUE(CShockwaveFlash::RegisterWindowClass());
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
        // Created without WS_VISIBLE and at 120 × 30; each test sizes and shows it as it needs.
        ASSERT_TRUE(m_control.Create(nullptr, WS_CHILD, RECT{0, 0, 120, 30}, m_parent.GetHwnd(),
                                     kControlId));
    }

    // Loads the movie into a shown 100 × 100 control; `parentShow` says whether the parent is
    // also activated (it must be for the keyboard).
    void ShowMovie(const std::wstring& path, int parentShow)
    {
        m_control.LoadMovie(0, path);
        // Parent and control are both made 100 × 100, so one stage pixel lands on one client pixel
        // and the tests can click at stage coordinates.
        m_parent.MoveWindow(RECT{0, 0, 100, 100});
        m_control.MoveWindow(RECT{0, 0, 100, 100});
        m_parent.ShowWindow(parentShow);
        m_control.ShowWindow(SW_SHOW);
    }

    // Members are destroyed in reverse order: the control first, then the parent, and the folder
    // with the movie files last.
    TempDir m_dir;
    NotifiedParent m_parent;
    CShockwaveFlash m_control;
};
}

// Without Create there is no window. Every call must then be ignored, and each query must answer
// zero or false.
TEST(MovieControlWithoutWindow, AnswersZeroAndIgnoresCalls)
{
    TempDir dir;
    const std::wstring path = WriteMovie(dir, L"m.swf", 5, false);
    CShockwaveFlash control;
    control.SetBackgroundColor(0xFFFFFF);
    control.LoadMovie(0, path);
    control.Play();
    control.GotoFrame(3);
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_EQ(control.TotalFrames(), 0);
    EXPECT_EQ(control.CurrentFrame(), 0);
}

TEST_F(MovieControl, ProgrammeChangeSequence)
{
    const std::wstring path = WriteMovie(m_dir, L"m.swf", 40, false);
    EXPECT_EQ(m_control.GetDlgCtrlID(), static_cast<int>(kControlId));
    EXPECT_FALSE(m_control.IsPlaying());
    // Stopping before any movie is loaded must do nothing.
    m_control.StopPlay();
    m_control.LoadMovie(0, path);
    // Loading starts the movie playing, so Stop is needed to hold it on frame 0 for the checks
    // that follow.
    m_control.Stop();
    EXPECT_EQ(m_control.TotalFrames(), 40);
    EXPECT_FALSE(m_control.IsPlaying());
    EXPECT_EQ(m_control.CurrentFrame(), 0);
    m_control.ShowWindow(SW_SHOW);
    m_control.Play();
    EXPECT_TRUE(m_control.IsPlaying());
    // 500 ms at 20 frames a second is 10 frames. The bounds of 6 and 14 allow for timer jitter.
    PumpMessagesFor(500);
    // 20 frames per second: about ten frames in half a second.
    EXPECT_GE(m_control.CurrentFrame(), 6);
    EXPECT_LE(m_control.CurrentFrame(), 14);
    m_control.StopPlay();
    const long paused = m_control.CurrentFrame();
    PumpMessagesFor(200);
    // Once paused, pumping messages must not move the frame.
    EXPECT_EQ(m_control.CurrentFrame(), paused);
    m_control.GotoFrame(1000);
    // A frame past the end is clamped to the last one: 40 frames end on frame 39. The jump does
    // not restart playback.
    EXPECT_EQ(m_control.CurrentFrame(), 39);
    EXPECT_FALSE(m_control.IsPlaying());
}

TEST_F(MovieControl, StopActionEndsPlaying)
{
    m_control.LoadMovie(0, WriteMovie(m_dir, L"stop.swf", 5, true));
    // Playing starts on load, even though the control was never shown.
    EXPECT_TRUE(m_control.IsPlaying());
    // Five frames at 20 per second reach the stop after about 200 ms, so 600 ms leaves a wide
    // margin.
    PumpMessagesFor(600);
    EXPECT_FALSE(m_control.IsPlaying());
    EXPECT_EQ(m_control.CurrentFrame(), 4);
}

TEST_F(MovieControl, NotAMovieOrAnotherLayerLeavesItEmpty)
{
    WriteBytes(m_dir.File(L"text.swf"), "hello, not a movie");
    // A file that is not a movie, a missing file and any layer other than 0 must all leave the
    // control with no frames.
    m_control.LoadMovie(0, m_dir.File(L"text.swf"));
    EXPECT_EQ(m_control.TotalFrames(), 0);
    m_control.LoadMovie(0, m_dir.File(L"missing.swf"));
    EXPECT_EQ(m_control.TotalFrames(), 0);
    m_control.LoadMovie(1, WriteMovie(m_dir, L"m.swf", 5, false));
    EXPECT_EQ(m_control.TotalFrames(), 0);
}

TEST_F(MovieControl, ShowsTheWholeStageOnTheBackgroundColour)
{
    m_control.LoadMovie(0, WriteMovie(m_dir, L"m.swf", 5, false));
    m_control.Stop();
    // A 200 × 100 window: the square stage is centred, with bands at the sides.
    m_parent.MoveWindow(RECT{0, 0, 200, 100});
    m_control.MoveWindow(RECT{0, 0, 200, 100});
    m_parent.ShowWindow(SW_SHOWNA);
    m_control.ShowWindow(SW_SHOW);
    struct Case {
        long background;
        COLORREF band, square, stageRest;
    };
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF blue = RGB(0, 0, 255);
    // -1 keeps the movie's own blue for both the bands and the stage. 0xFFFFFF replaces the
    // movie's colour with white in both places.
    for (const Case& c : {Case{-1, blue, RGB(255, 0, 0), blue}, Case{0xFFFFFF, white, RGB(255, 0, 0), white}}) {
        m_control.SetBackgroundColor(c.background);
        // Forces the paint before GetPixel reads the screen.
        m_control.UpdateWindow();
        CClientDC dc(m_control.GetHwnd());
        EXPECT_EQ(GetPixel(dc.Get(), 20, 50), c.band);
        EXPECT_EQ(GetPixel(dc.Get(), 75, 50), c.square);
        EXPECT_EQ(GetPixel(dc.Get(), 125, 50), c.stageRest);
        EXPECT_EQ(GetPixel(dc.Get(), 180, 50), c.band);
    }
}

TEST_F(MovieControl, MouseClickOnAButtonRunsItsActionAndShowsTheHand)
{
    ShowMovie(WriteButtonMovie(m_dir, L"button.swf"), SW_SHOWNA);
    const HWND hwnd = m_control.GetHwnd();
    // Sends the move and then the WM_SETCURSOR the system would send, so the control can pick the
    // cursor for that point.
    auto cursorAt = [&](int x, int y) {
        m_control.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        m_control.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    EXPECT_EQ(cursorAt(75, 50), LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(cursorAt(25, 50), LoadCursorW(nullptr, IDC_HAND));

    // Pressing captures the mouse so that the release reaches the control even off the button; the
    // action waits for the release.
    m_control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 50));
    EXPECT_EQ(GetCapture(), hwnd);
    EXPECT_EQ(m_control.CurrentFrame(), 0);
    m_control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(25, 50));
    EXPECT_EQ(GetCapture(), nullptr);
    // The goto to frame 2 runs on release and leaves the movie stopped.
    EXPECT_EQ(m_control.CurrentFrame(), 2);
    EXPECT_FALSE(m_control.IsPlaying());

    // Pressed on the button but released beside it: nothing runs.
    m_control.GotoFrame(0);
    m_control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 50));
    m_control.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(75, 50));
    m_control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(75, 50));
    EXPECT_EQ(m_control.CurrentFrame(), 0);
    EXPECT_EQ(cursorAt(75, 50), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(MovieControl, AClickGivesTheMovieTheKeyboardEnterAndArrowsIncluded)
{
    // SW_SHOW activates the parent, which keyboard focus needs.
    ShowMovie(WriteKeyMovie(m_dir, L"keys.swf"), SW_SHOW);
    // The control must ask for all keys and characters, so that a dialog does not take Enter or
    // the arrows for itself.
    const LRESULT wanted = m_control.SendMessage(WM_GETDLGCODE, 0, 0);
    EXPECT_EQ(wanted & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
    EXPECT_EQ(wanted & DLGC_WANTCHARS, DLGC_WANTCHARS);

    // The click is outside the small square, yet it must still give the control focus.
    m_control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(75, 75));
    m_control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(75, 75));
    EXPECT_EQ(GetFocus(), m_control.GetHwnd());

    const auto press = [&](WPARAM key) {
        // Key-down with a repeat count of 1. The key-up lParam sets the previous-state and
        // transition bits, as a real release does.
        m_control.SendMessage(WM_KEYDOWN, key, 1);
        m_control.SendMessage(WM_KEYUP, key, 0xC0000001);
    };
    EXPECT_EQ(m_control.CurrentFrame(), 0);
    press(VK_RETURN);
    EXPECT_EQ(m_control.CurrentFrame(), 2);
    press(VK_LEFT);
    EXPECT_EQ(m_control.CurrentFrame(), 0);
}

TEST_F(MovieControl, TellsItsParentWhatTheMovieAndTheChildAskFor)
{
    // Only the first two commands count. The command name is matched without regard to case,
    // "TRUE" and "false" pick full screen or windowed, and "maybe" and "menu" send nothing.
    const swf::Actions commands =
        FsCommands({{"FullScreen", "TRUE"}, {"fullscreen", "false"}, {"fullscreen", "maybe"}, {"menu", "true"}});
    ShowMovie(WriteButtonMovie(m_dir, L"commands.swf", swf::Actions(commands).stop()), SW_SHOWNA);
    // Time for the first frame's commands to reach the parent.
    PumpMessagesFor(50);
    using Codes = std::vector<WORD>;
    EXPECT_EQ(m_parent.codes, (Codes{CShockwaveFlash::kNotifyFullScreen, CShockwaveFlash::kNotifyWindowed}));

    // A double-click beside the button is the child's request; on the button it is two clicks.
    m_parent.codes.clear();
    // At x 75 (beside the button) the double-click reaches the parent. At x 25 (on the button)
    // each click runs the goto, so no notification is sent and the movie ends on frame 2.
    for (int x : {75, 25}) {
        m_control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 50));
        m_control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 50));
        m_control.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, 50));
        m_control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 50));
    }
    PumpMessagesFor(50);
    EXPECT_EQ(m_parent.codes, Codes{CShockwaveFlash::kNotifyDoubleClick});
    EXPECT_EQ(m_control.CurrentFrame(), 2);
}

TEST(Mixer, WithoutASoundDeviceBothOperationsReportFalse)
{
    // Only meaningful where mixerGetNumDevs finds no device.
    if (mixerGetNumDevs() != 0)
        GTEST_SKIP() << "a mixer device exists here";
    CMixer mixer;
    EXPECT_FALSE(mixer.IsMuted());
    // SetMute must fail without a device, and the muted state must stay false.
    EXPECT_FALSE(mixer.SetMute(true));
    EXPECT_FALSE(mixer.IsMuted());
}
