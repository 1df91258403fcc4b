#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GameInPlayer.h"
#include "SwfButtonWriter.h"
#include "app/Mixer.h"
#include "support/RectPrinting.h"

// Full screen and the player's own keys, in the player window driven as a child would.
namespace {
const swf::Color kBackground{30, 120, 200};
const swf::Color kSquare{230, 200, 40};
constexpr int kFrameRate = 10;
constexpr int kFrames = 200;
constexpr int kSeekFrames = CTovaliDlg::kSeekSeconds * kFrameRate;

// A stage on a blue background with a yellow square in its middle, playing 200 frames at 10 per
// second; the last frame stops. Two small buttons at the left and right edge ask the player
// for full screen and for the window again.
std::string FullScreenMovie()
{
    swf::Movie movie(kStageWidth, kStageHeight, kFrameRate);
    movie.background(kBackground);
    movie.defineShape(1, swf::ShapeBuilder::filledRectangle(150 * kTwips, 100 * kTwips, 250 * kTwips,
                                                            200 * kTwips, kSquare));
    movie.placeObject(1, 1);
    const std::pair<int, const char*> buttons[] = {{0, "true"}, {360, "false"}};
    std::uint16_t id = 2;
    for (const auto& [left, argument] : buttons) {
        movie.defineShape(id, swf::ShapeBuilder::filledRectangle(left * kTwips, 0, (left + 40) * kTwips,
                                                                 40 * kTwips, swf::Color{40, 180, 60}));
        swf::ButtonBuilder button;
        button.add({swf::kUp | swf::kOver | swf::kDown | swf::kHitTest, id, 1});
        button.on(swf::kRelease, FsCommands({{"fullscreen", argument}}));
        movie.tag(swf::kDefineButton2, button.encode2(id + 1));
        movie.placeObject(id, id + 1);
        id += 2;
    }
    for (int i = 0; i < kFrames; ++i) {
        if (i == kFrames - 1)
            movie.actions(swf::Actions().stop());
        movie.showFrame();
    }
    const swf::Bytes bytes = movie.finish();
    return std::string(bytes.begin(), bytes.end());
}

RECT ScreenRect()
{
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT ChildRect(const CWnd& child)
{
    RECT r = child.GetWindowRect();
    MapWindowPoints(nullptr, child.GetParent(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Where the window and its controls are, to compare after a return from full screen.
struct WindowPlaces {
    RECT window, movie, list, slider, play;

    explicit WindowPlaces(const CTovaliDlg& player)
        : window(player.GetWindowRect()), movie(ChildRect(player.GetFlashPlayer()->Control())),
          list(ChildRect(*player.GetProgrammeList())), slider(ChildRect(*player.GetSlider())),
          play(ChildRect(*player.GetPlayButton()))
    {
    }
};

void ExpectSamePlaces(const WindowPlaces& now, const WindowPlaces& before)
{
    EXPECT_EQ(now.window, before.window);
    EXPECT_EQ(now.movie, before.movie);
    EXPECT_EQ(now.list, before.list);
    EXPECT_EQ(now.slider, before.slider);
    EXPECT_EQ(now.play, before.play);
}

// Full screen: the movie alone over the whole monitor, in its own background colour.
void ExpectFullScreen(CTovaliDlg& player, HWND movie)
{
    ASSERT_TRUE(player.IsFullScreen());
    const CFullScreenFrame& frame = player.GetFullScreenFrame();
    EXPECT_TRUE(frame.IsWindowVisible());
    EXPECT_EQ(frame.GetWindowRect(), ScreenRect());
    EXPECT_EQ(GetParent(movie), frame.GetHwnd());
    EXPECT_EQ(ChildRect(player.GetFlashPlayer()->Control()), ScreenRect());
    EXPECT_TRUE(Near(PixelAt(movie, POINT{2, 2}), kBackground));
    EXPECT_TRUE(Near(PixelAt(movie, StageToClient(movie, 200, 150)), kSquare));
    EXPECT_TRUE(Near(PixelAt(movie, StageToClient(movie, 100, 250)), kBackground));
}

void ExpectWindowed(CTovaliDlg& player, HWND movie, const WindowPlaces& before)
{
    EXPECT_FALSE(player.IsFullScreen());
    EXPECT_FALSE(player.GetFullScreenFrame().IsWindow());
    EXPECT_EQ(GetParent(movie), player.GetHwnd());
    ExpectSamePlaces(WindowPlaces(player), before);
    // Back in the window, the bands beside the stage are the window's white again.
    EXPECT_EQ(PixelAt(movie, POINT{1, 1}), RGB(255, 255, 255));
}

void Press(WPARAM key, bool repeated = false)
{
    const HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, repeated ? 0x40000001 : 1);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
}

void DoubleClick(HWND movie, POINT at)
{
    PostMessageW(movie, WM_LBUTTONDOWN, MK_LBUTTON, At(at));
    PostMessageW(movie, WM_LBUTTONUP, 0, At(at));
    PostMessageW(movie, WM_LBUTTONDBLCLK, MK_LBUTTON, At(at));
    PostMessageW(movie, WM_LBUTTONUP, 0, At(at));
}

void Click(HWND movie, POINT at)
{
    PostMessageW(movie, WM_LBUTTONDOWN, MK_LBUTTON, At(at));
    PostMessageW(movie, WM_LBUTTONUP, 0, At(at));
}

CShockwaveFlash& Movie(CTovaliDlg& player)
{
    return player.GetFlashPlayer()->Control();
}
}

TEST(FullScreen, KeysAndDoubleClicksGoThereAndBackWhilePlaybackGoesOn)
{
    GameInPlayer game(FullScreenMovie());
    std::optional<WindowPlaces> before;
    long frameAtEntry = 0;
    int sliderAtEntry = 0;
    std::vector<GameStep> steps = {
        [&](CTovaliDlg& player, HWND) {
            before.emplace(player);
            SetFocus(player.GetProgrammeList()->GetHwnd());
            Press(VK_F11);
        },
        [&](CTovaliDlg& player, HWND movie) {
            ExpectFullScreen(player, movie);
            // The movie has not got the keyboard: the frame has it, and the window stays put.
            EXPECT_EQ(GetFocus(), player.GetFullScreenFrame().GetHwnd());
            EXPECT_EQ(player.GetWindowRect(), before->window);
            EXPECT_TRUE(Movie(player).IsPlaying());
            frameAtEntry = Movie(player).CurrentFrame();
            sliderAtEntry = player.GetSlider()->GetPos();
            Screenshot(player.GetFullScreenFrame().GetHwnd(), L"full-screen.png");
        },
    };
    // A second of playing full screen.
    steps.insert(steps.end(), 10, [](CTovaliDlg&, HWND) {});
    steps.insert(steps.end(), {
        [&](CTovaliDlg& player, HWND) {
            // The movie plays on and the slider follows it behind the full screen.
            EXPECT_GT(Movie(player).CurrentFrame(), frameAtEntry);
            EXPECT_GT(player.GetSlider()->GetPos(), sliderAtEntry);
            Press(VK_SPACE);
        },
        [&](CTovaliDlg& player, HWND) {
            EXPECT_FALSE(Movie(player).IsPlaying());
            EXPECT_EQ(player.GetPlayButton()->GetState(), 0u);
            // Enter and other keys are nobody's; Space plays on.
            Press(VK_RETURN);
            Press('A');
            Press(VK_SPACE);
        },
        [&](CTovaliDlg& player, HWND) {
            EXPECT_TRUE(player.IsFullScreen());
            EXPECT_TRUE(Movie(player).IsPlaying());
            EXPECT_EQ(player.GetPlayButton()->GetState(), 1u);
            Press(VK_ESCAPE);
        },
        [&](CTovaliDlg& player, HWND movie) {
            ExpectWindowed(player, movie, *before);
            EXPECT_EQ(GetFocus(), player.GetProgrammeList()->GetHwnd());
            EXPECT_TRUE(Movie(player).IsPlaying());
            DoubleClick(movie, StageToClient(movie, 200, 150));
        },
        [&](CTovaliDlg& player, HWND movie) {
            // The double-click gave the movie the keyboard: its keys, Space included, stay its own.
            ExpectFullScreen(player, movie);
            EXPECT_EQ(GetFocus(), movie);
            Press(VK_SPACE);
        },
        [&](CTovaliDlg& player, HWND) {
            EXPECT_TRUE(Movie(player).IsPlaying());
            Press(VK_ESCAPE);
        },
        [&](CTovaliDlg& player, HWND movie) {
            ExpectWindowed(player, movie, *before);
            EXPECT_EQ(GetFocus(), movie);
            // F11 is the player's even while the movie has the keyboard.
            Press(VK_F11);
        },
        [&](CTovaliDlg& player, HWND movie) {
            ExpectFullScreen(player, movie);
            Press(VK_F11);
        },
        [&](CTovaliDlg& player, HWND movie) {
            ExpectWindowed(player, movie, *before);
            DoubleClick(movie, StageToClient(movie, 200, 150));
        },
        [&](CTovaliDlg& player, HWND movie) {
            ExpectFullScreen(player, movie);
            DoubleClick(movie, StageToClient(movie, 200, 150));
        },
        [&](CTovaliDlg& player, HWND movie) { ExpectWindowed(player, movie, *before); },
    });
    game.Play(std::move(steps));
}

TEST(FullScreen, TheMovieAsksForItAndForTheWindowAgain)
{
    GameInPlayer game(FullScreenMovie());
    std::optional<WindowPlaces> before;
    game.Play({
        [&](CTovaliDlg& player, HWND movie) {
            before.emplace(player);
            Click(movie, StageToClient(movie, 20, 20));
        },
        [&](CTovaliDlg& player, HWND movie) {
            ExpectFullScreen(player, movie);
            Click(movie, StageToClient(movie, 380, 20));
        },
        [&](CTovaliDlg& player, HWND movie) {
            ExpectWindowed(player, movie, *before);
            EXPECT_TRUE(Movie(player).IsPlaying());
        },
    });
}

TEST(PlayerKeys, SpaceMuteAndArrowsUnlessTheMovieHasTheKeyboard)
{
    GameInPlayer game(FullScreenMovie());
    CMixer mixer;
    // A key as the player's message loop hands it over, at once; true when the player took it.
    const auto key = [](CTovaliDlg& player, WPARAM code) {
        MSG msg{GetFocus(), WM_KEYDOWN, code, 1};
        return player.PreTranslateMessage(msg);
    };
    game.Play({
        [&](CTovaliDlg& player, HWND) {
            SetFocus(player.GetProgrammeList()->GetHwnd());
            // A held key does not toggle again and again.
            Press(VK_SPACE);
            Press(VK_SPACE, true);
        },
        [&](CTovaliDlg& player, HWND movie) {
            EXPECT_FALSE(Movie(player).IsPlaying());
            EXPECT_EQ(player.GetPlayButton()->GetState(), 0u);
            EXPECT_EQ(GetFocus(), player.GetProgrammeList()->GetHwnd());
            // The arrows seek as the slider does: there, playing, the play button as it was;
            // never past either end of the movie.
            struct Seek {
                long from;
                WPARAM key;
                long to;
            };
            for (const Seek& seek : {Seek{30, VK_RIGHT, 30 + kSeekFrames}, Seek{80, VK_LEFT, 80 - kSeekFrames},
                                     Seek{30, VK_LEFT, 0}, Seek{kFrames - 10, VK_RIGHT, kFrames - 1}}) {
                Movie(player).StopPlay();
                Movie(player).GotoFrame(seek.from);
                EXPECT_TRUE(key(player, seek.key));
                EXPECT_EQ(Movie(player).CurrentFrame(), seek.to);
                EXPECT_EQ(player.GetSlider()->GetPos(), seek.to);
                EXPECT_TRUE(Movie(player).IsPlaying());
            }
            EXPECT_EQ(player.GetPlayButton()->GetState(), 0u);
            EXPECT_EQ(player.GetProgrammeList()->GetCurSel(), 0);
            // M as the mute button, twice, so the machine's sound is left as it was.
            for (int i = 0; i < 2; ++i) {
                const bool wasMuted = mixer.IsMuted();
                EXPECT_TRUE(key(player, 'M'));
                EXPECT_EQ(player.GetMuteButton()->GetState(), wasMuted ? 0u : 1u);
            }
            // Enter and Esc stay swallowed.
            EXPECT_TRUE(key(player, VK_RETURN));
            EXPECT_TRUE(key(player, VK_ESCAPE));
            EXPECT_FALSE(player.IsFullScreen());
            Click(movie, StageToClient(movie, 200, 150));
        },
        [&](CTovaliDlg& player, HWND movie) {
            // Once the movie has the keyboard, every key but F11 is its own.
            ASSERT_EQ(GetFocus(), movie);
            for (int code : {VK_SPACE, int('M'), VK_LEFT, VK_RIGHT, VK_RETURN, VK_ESCAPE})
                EXPECT_FALSE(key(player, code)) << code;
            Movie(player).GotoFrame(20);
            Press(VK_RIGHT);
            Press(VK_SPACE);
        },
        [&](CTovaliDlg& player, HWND) {
            EXPECT_TRUE(Movie(player).IsPlaying());
            EXPECT_LT(Movie(player).CurrentFrame(), 20 + kSeekFrames);
        },
    });
}
