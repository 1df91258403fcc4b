/*
 * Checks how programme list files are read and how catalogue paths are built. It then runs the
 * player dialog over temporary folders under a TimerScript with 150 ms steps. Each step checks
 * part of the state: the category buttons, the programme list, the movie control, the slider, the
 * play and mute buttons and their picture sets, the layout, and the declaration dialog. Before the
 * dialog starts, each player test builds the cont and swf folders and resource.data, sets the
 * current directory, and unloads definitions. It unloads them again once DoModal returns.
 */
#include <gtest/gtest.h>

#include "GameInPlayer.h"
#include "SwfWriter.h"
#include "app/Catalogue.h"
#include "app/DeclareDlg.h"
#include "app/TovaliDlg.h"
#include "skin/Definitions.h"
#include "support/ErrorBoxRecorder.h"
#include "support/ImageFiles.h"
#include "support/RectPrinting.h"
#include "support/TempFiles.h"
#include "support/ThreadWindows.h"
#include "support/TimerScript.h"

namespace {
std::string Movie(int frames)
{
    // The stage is 100×100 pixels. The 2000-twip rectangle fills all of it. Each showFrame adds
    // one frame, so Movie(60) gives the slider a range of 60.
    swf::Movie movie(100, 100, 20);
    movie.defineShape(1, swf::ShapeBuilder::filledRectangle(0, 0, 2000, 2000, swf::Color{255, 0, 0}));
    movie.placeObject(1, 1);
    for (int i = 0; i < frames; ++i)
        movie.showFrame();
    const swf::Bytes bytes = movie.finish();
    return std::string(bytes.begin(), bytes.end());
}

RECT ChildRect(const CWnd& child)
{
    RECT r = child.GetWindowRect();
    // The window rectangle is in screen coordinates. MapWindowPoints treats it as two POINTs and
    // converts both into the parent's client coordinates.
    MapWindowPoints(nullptr, child.GetParent(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Where the layout table puts the movie, the list cell's list and the second
// menu button in a client area of the given size (buttons without images are 90 × 90).
void ExpectLayout(const CTovaliDlg& player, int width, int height)
{
    // At 800×600, mainBottom = 475. The movie is expected at {10,101,530,475}, the list at
    // {535,101,785,475}, and the slider's top at 490.
    const int mainBottom = height - 125;
    EXPECT_EQ(ChildRect(player.GetFlashPlayer()->Control()),
              (RECT{10, 101, width - 270, mainBottom}));
    EXPECT_EQ(ChildRect(*player.GetProgrammeList()), (RECT{width - 265, 101, width - 15, mainBottom}));
    // The second menu button's place is fixed and does not depend on the window size.
    EXPECT_EQ(ChildRect(*player.GetMenuButton(1)), (RECT{103, 16, 193, 106}));
    const RECT slider = ChildRect(*player.GetSlider());
    EXPECT_EQ(slider.right - slider.left, 400);
    EXPECT_EQ(slider.top, mainBottom + 15);
}

CQmDeclareDlg* FindDeclaration()
{
    return FindThreadWindowObject<CQmDeclareDlg>();
}
}

TEST(Catalogue, ListFilesKeepEveryLineAsWritten)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::wstring> names;
    };
    // CRLF is the only line separator. A blank line gives an empty name, a lone LF stays inside
    // the name, surrounding spaces are kept, and a last line without CRLF still counts.
    const std::vector<Case> cases = {
        {"empty line kept", "A\r\n\r\nB\r\n", {L"A", L"", L"B"}},
        {"LF only is one entry", "A\nB\n", {L"A\nB\n"}},
        {"blanks and last line", " \xD0\xA1\xB9\xCA\xCA\xC2 \r\nend", {L" 小故事 ", L"end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file, so one case cannot leak entries into the next.
        ASSERT_TRUE(WriteBytes(dir.File(L"b.inb"), c.bytes));
        std::vector<std::wstring> names;
        ASSERT_TRUE(ReadProgrammeList(dir.File(L"b.inb"), names));
        EXPECT_EQ(names, c.names);
    }
    // A missing file makes the read fail and also empties whatever the vector held.
    std::vector<std::wstring> names{L"stale"};
    EXPECT_FALSE(ReadProgrammeList(dir.File(L"missing.inb"), names));
    EXPECT_TRUE(names.empty());
    // The programme directory already ends in a backslash. Category "07" becomes cont\b07.inb.
    EXPECT_EQ(ProgrammeListPath(L"C:\\p\\", L"07"), L"C:\\p\\cont\\b07.inb");
    EXPECT_EQ(MoviePath(L"C:\\p\\", L"小故事"), L"C:\\p\\swf\\小故事.swf");
}

TEST(Player, StartsTheFirstCategoryAndFollowsTheControls)
{
    TempDir dir;
    CreateDirectoryW(dir.File(L"cont").c_str(), nullptr);
    CreateDirectoryW(dir.File(L"swf").c_str(), nullptr);
    // The list has two lines: the first has a movie written for it below, while "missing" has no
    // file.
    ASSERT_TRUE(WriteBytes(dir.File(L"cont\\b01.inb"), "\xD0\xA1\xB9\xCA\xCA\xC2\r\nmissing\r\n"));
    ASSERT_TRUE(WriteBytes(dir.File(L"swf\\小故事.swf"), Movie(60)));
    // An empty resource.data gives no button images, which is the case the layout comment
    // describes.
    ASSERT_TRUE(WriteUtf16(dir.File(L"resource.data"), L""));
    CurrentDirectoryScope scope(dir.Path());
    UnloadDefinitions();
    ErrorBoxRecorder boxes;
    // Start-up registers the movie control's class before any player window exists.
    ASSERT_TRUE(CShockwaveFlash::RegisterWindowClass());

    QmDialogInitDef record;
    ReadInitDef(record, L"IDD_TOVALI_DIALOG");
    record.nWidth = 800;
    record.nHeight = 600;
    CTovaliDlg player(record);
    player.SetProgramDirectory(dir.Path());
    bool sawDeclaration = false;
    // Each lambda runs one timer tick after the previous one, inside DoModal's message loop.
    TimerScript script(
        {
            [&](HWND) {
                EXPECT_TRUE(player.IsInitialized());
                EXPECT_EQ(player.GetCurrentCategoryButton(), player.GetMenuButton(0));
                EXPECT_TRUE(player.GetMenuButton(0)->IsChecked());
                EXPECT_EQ(player.GetProgrammeList()->GetCount(), 2);
                EXPECT_EQ(player.GetProgrammeList()->GetText(0), L"小故事");
                EXPECT_TRUE(player.GetFlashPlayer()->bLoaded);
                EXPECT_TRUE(player.GetFlashPlayer()->Control().IsPlaying());
                EXPECT_EQ(player.GetSlider()->GetRangeMax(), 60);
                ExpectLayout(player, 800, 600);
                player.PostMessage(WM_KEYDOWN, VK_ESCAPE);
            },
            [&](HWND) {
                // A category without a list file: empty list, new button marked, movie plays on.
                player.SendMessage(WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED));
                EXPECT_EQ(player.GetProgrammeList()->GetCount(), 0);
                EXPECT_TRUE(player.GetMenuButton(1)->IsChecked());
                EXPECT_FALSE(player.GetMenuButton(0)->IsChecked());
                EXPECT_TRUE(player.GetFlashPlayer()->Control().IsPlaying());
            },
            [&](HWND) {
                player.SendMessage(WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED));
                // Playing index 1, which has no movie file, leaves the current movie playing.
                player.GetProgrammeList()->SetCurSel(1);
                player.PlaySelectedProgramme();
                EXPECT_TRUE(player.GetFlashPlayer()->Control().IsPlaying());
                player.TogglePlayPause();
                EXPECT_FALSE(player.GetFlashPlayer()->Control().IsPlaying());
            },
            [&](HWND) {
                player.GetSlider()->SetPos(30);
                // The trackbar notification carries the slider's window in lParam. Seeking to 30
                // also resumes playback.
                player.SendMessage(WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(player.GetSlider()->GetHwnd()));
                EXPECT_TRUE(player.GetFlashPlayer()->Control().IsPlaying());
                EXPECT_GE(player.GetFlashPlayer()->Control().CurrentFrame(), 30);
            },
            [&](HWND) {},
            [&](HWND) {
                CQmDeclareDlg* declaration = FindDeclaration();
                ASSERT_NE(declaration, nullptr);
                EXPECT_TRUE(declaration->IsWindowVisible());
                sawDeclaration = true;
                // The button checked here is expected to be unchecked again once the declaration
                // closes.
                player.GetMenuButton(14)->SetChecked(true);
                // The test posts both an Enter key and the OK command, then expects the dialog
                // gone by the next step.
                declaration->PostMessage(WM_KEYDOWN, VK_RETURN);
                declaration->PostMessage(WM_COMMAND, CQmDeclareDlg::kIdOk);
            },
            [&](HWND) {
                EXPECT_EQ(FindDeclaration(), nullptr);
                EXPECT_FALSE(player.GetMenuButton(14)->IsChecked());
                EXPECT_TRUE(player.IsWindow());
                player.PostMessage(WM_COMMAND, QmDialog::kIdClose);
            },
        },
        150);
    EXPECT_EQ(player.DoModal(), 1);
    // sawDeclaration proves the step got past its ASSERT, since a failed ASSERT only leaves that
    // lambda.
    EXPECT_TRUE(sawDeclaration);
    UnloadDefinitions();
}

TEST(Player, PlayButtonMuteAndSelectionTable)
{
    TempDir dir;
    CreateDirectoryW(dir.File(L"cont").c_str(), nullptr);
    CreateDirectoryW(dir.File(L"swf").c_str(), nullptr);
    // Three entries: one playable movie, one with no file, and one whose bytes are not a movie.
    ASSERT_TRUE(WriteBytes(dir.File(L"cont\\b01.inb"), "one\r\nmissing\r\nbroken\r\n"));
    ASSERT_TRUE(WriteBytes(dir.File(L"swf\\one.swf"), Movie(200)));
    ASSERT_TRUE(WriteBytes(dir.File(L"swf\\broken.swf"), "not a movie"));
    // Two-state definitions give the play and mute buttons a state that GetState can report.
    WriteTwoStateButtons(dir);
    CurrentDirectoryScope scope(dir.Path());
    UnloadDefinitions();
    ErrorBoxRecorder boxes;
    // Start-up registers the movie control's class before any player window exists.
    ASSERT_TRUE(CShockwaveFlash::RegisterWindowClass());

    // No definition is read here. Only the size is set on a default record.
    QmDialogInitDef record;
    record.nWidth = 1200;
    record.nHeight = 900;
    CTovaliDlg player(record);
    player.SetProgramDirectory(dir.Path());
    auto movie = [&]() -> CShockwaveFlash& { return player.GetFlashPlayer()->Control(); };
    // SetCurSel alone does not notify the parent, so the LBN_SELCHANGE command the list would send
    // is passed on by hand.
    auto select = [&](int index) {
        player.GetProgrammeList()->SetCurSel(index);
        player.SendMessage(WM_COMMAND, MAKEWPARAM(CTovaliDlg::kIdList, LBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(player.GetProgrammeList()->GetHwnd()));
    };
    TimerScript script(
        {
            [&](HWND) {
                ExpectLayout(player, 1200, 900);
                EXPECT_EQ(player.GetPlayButton()->GetState(), 1u);
                EXPECT_EQ(player.GetMuteButton()->GetState(), 0u);
                EXPECT_TRUE(player.GetMuteButton()->IsChecked());
                // Playing, missing file: the movie plays on from where it was.
                select(1);
                // A failed read keeps the old movie and its playing state.
                EXPECT_EQ(player.GetLastLoadResult(), movie::LoadResult::ReadFailed);
                EXPECT_TRUE(movie().IsPlaying());
                EXPECT_EQ(player.GetPlayButton()->GetState(), 1u);
                player.SendMessage(WM_COMMAND, MAKEWPARAM(CTovaliDlg::kIdPlay, BN_CLICKED));
                EXPECT_FALSE(movie().IsPlaying());
                EXPECT_EQ(player.GetPlayButton()->GetState(), 0u);
                // Paused, missing file: it stays paused.
                select(1);
                EXPECT_FALSE(movie().IsPlaying());
                EXPECT_EQ(player.GetPlayButton()->GetState(), 0u);
                // A seek while paused plays from there; the play button keeps its set.
                player.GetSlider()->SetPos(120);
                // TB_THUMBTRACK seeks as well; frame 120 or later of 200 shows that the seek took
                // effect.
                player.SendMessage(WM_HSCROLL, TB_THUMBTRACK, reinterpret_cast<LPARAM>(player.GetSlider()->GetHwnd()));
                EXPECT_TRUE(movie().IsPlaying());
                EXPECT_GE(movie().CurrentFrame(), 120);
                // The movie plays, yet the play button keeps state 0, the set it had before the
                // seek.
                EXPECT_EQ(player.GetPlayButton()->GetState(), 0u);
                // Without a mixer every mute click shows the muted set.
                player.SendMessage(WM_COMMAND, MAKEWPARAM(CTovaliDlg::kIdMute, BN_CLICKED));
                EXPECT_EQ(player.GetMuteButton()->GetState(), 1u);
                // A file that is no movie takes the old one's place: nothing is left to play.
                select(2);
                // A file that is not a movie unloads the old one: zero frames, and the slider
                // range collapses to 0.
                EXPECT_EQ(player.GetLastLoadResult(), movie::LoadResult::NotAMovie);
                EXPECT_FALSE(player.GetFlashPlayer()->bLoaded);
                EXPECT_EQ(movie().TotalFrames(), 0);
                EXPECT_EQ(player.GetPlayButton()->GetState(), 0u);
                EXPECT_EQ(player.GetSlider()->GetRangeMax(), 0);
                // Paused, file opens: the new movie loads and plays.
                player.TogglePlayPause();
                select(0);
                EXPECT_EQ(player.GetLastLoadResult(), movie::LoadResult::Ok);
                EXPECT_TRUE(movie().IsPlaying());
                EXPECT_LT(movie().CurrentFrame(), 20);
                EXPECT_EQ(player.GetPlayButton()->GetState(), 1u);
            },
            [&](HWND) {},
            [&](HWND) {},
            [&](HWND) {},
            [&](HWND) {
                // This step is reached after three empty ticks.
                CQmDeclareDlg* declaration = FindDeclaration();
                ASSERT_NE(declaration, nullptr);
                // The next step still finds the dialog, so neither of these keydowns is expected
                // to close it.
                declaration->PostMessage(WM_KEYDOWN, VK_ESCAPE);
                declaration->PostMessage(WM_KEYDOWN, VK_RETURN);
            },
            [&](HWND) {
                CQmDeclareDlg* declaration = FindDeclaration();
                ASSERT_NE(declaration, nullptr);
                // Centred over the player.
                const RECT outer = player.GetWindowRect();
                const RECT inner = declaration->GetWindowRect();
                // Centres may differ by one pixel, which allows for rounding when a width or
                // height is odd.
                EXPECT_NEAR((inner.left + inner.right) / 2, (outer.left + outer.right) / 2, 1);
                EXPECT_NEAR((inner.top + inner.bottom) / 2, (outer.top + outer.bottom) / 2, 1);
                declaration->PostMessage(WM_COMMAND, QmDialog::kIdClose);
            },
            [&](HWND) {
                EXPECT_EQ(FindDeclaration(), nullptr);
                // The slider follows the movie while it plays.
                EXPECT_GT(player.GetSlider()->GetPos(), 0);
                player.PostMessage(WM_COMMAND, QmDialog::kIdClose);
            },
        },
        150);
    EXPECT_EQ(player.DoModal(), 1);
    UnloadDefinitions();
}
