/*
 * Helpers and a fixture for playing a test movie inside the real player dialog. The helpers map
 * stage coordinates to movie-window pixels, read and compare pixel colours, and build fscommand
 * action records. The constructor writes a one-programme catalogue into a temporary folder: the
 * cont and swf folders, a list naming "game", the movie as swf\game.swf, and the button
 * definitions. Play reads the dialog definition from that folder and queues timer steps. These
 * steps first dismiss the declaration dialog, then run each game step, then close the player, and
 * DoModal is expected to return 1.
 */
#include "GameInPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/DeclareDlg.h"
#include "skin/Definitions.h"
#include "support/ImageFiles.h"
#include "support/ThreadWindows.h"
#include "support/TimerScript.h"

POINT StageToClient(HWND movie, int x, int y)
{
    RECT client{};
    GetClientRect(movie, &client);
    // The smaller ratio is used so the whole stage fits. For example, a 600×300 client gives
    // min(1.5, 1.0) = 1.0, so the stage is shown at its own size with bars at the sides.
    const double scale = std::min(static_cast<double>(client.right) / kStageWidth,
                                  static_cast<double>(client.bottom) / kStageHeight);
    // Leftover space is split evenly on both sides. With the 600×300 client, left = (600 − 400) /
    // 2 = 100, so stage point (0,0) lands at client (100,0).
    const double left = (client.right - kStageWidth * scale) / 2;
    const double top = (client.bottom - kStageHeight * scale) / 2;
    return POINT{static_cast<LONG>(left + x * scale), static_cast<LONG>(top + y * scale)};
}

COLORREF PixelAt(HWND window, POINT at)
{
    // Every GetDC is paired with ReleaseDC before returning, so repeated sampling does not leak
    // device contexts.
    const HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, at.x, at.y);
    ReleaseDC(window, dc);
    return pixel;
}

bool Near(COLORREF pixel, const swf::Color& color)
{
    // Each channel must differ by less than 8. For example, kRed (220,40,40) matches a pixel of
    // (226,35,47) but not one whose red is 228.
    return std::abs(GetRValue(pixel) - color.r) < 8 && std::abs(GetGValue(pixel) - color.g) < 8 &&
           std::abs(GetBValue(pixel) - color.b) < 8;
}

LPARAM At(POINT p)
{
    return MAKELPARAM(p.x, p.y);
}

swf::Actions FsCommands(std::initializer_list<std::pair<std::string, std::string>> calls)
{
    // An SWF GetURL record carries two null-terminated strings: the URL and then the target.
    constexpr std::uint8_t kActionGetUrl = 0x83;
    swf::Actions actions;
    for (const auto& [command, arguments] : calls) {
        swf::Bytes payload;
        // Each payload is "FSCommand:<command>" followed by the arguments, each ending in a zero
        // byte. For example, ("quit", "") gives "FSCommand:quit\0\0".
        for (const std::string& text : {"FSCommand:" + command, arguments}) {
            payload.insert(payload.end(), text.begin(), text.end());
            payload.push_back(0);
        }
        actions.raw(kActionGetUrl, payload);
    }
    return actions;
}

void Screenshot(HWND window, const wchar_t* name)
{
    // When the variable is unset, no file is written and no expectation is made.
    const wchar_t* folder = _wgetenv(L"TOVALI_SCREENSHOTS");
    if (folder != nullptr) {
        EXPECT_TRUE(SaveWindowPng(window, std::wstring(folder) + L"\\" + name));
    }
}

void WriteTwoStateButtons(const TempDir& dir)
{
    for (const wchar_t* name : {L"s0.png", L"s1.png"})
        EXPECT_TRUE(WriteBytes(dir.File(name), MakeBmp24(4, 4, std::vector<uint32_t>(16, 0x336699u))));
    EXPECT_TRUE(WriteUtf16(dir.File(L"resource.data"),
                           L"<QmMultiStateButtonInitDef>"
                           L"<FLASH_BTN_PLAY><statesBmp>S0 S1</statesBmp></FLASH_BTN_PLAY>"
                           L"<FLASH_BTN_MUTE><statesBmp>S0 S1</statesBmp></FLASH_BTN_MUTE>"
                           L"</QmMultiStateButtonInitDef><QmOneStateBmp>"
                           L"<S0><fnBaseBmp>s0.png</fnBaseBmp><fnPressBmp>s0.png</fnPressBmp></S0>"
                           L"<S1><fnBaseBmp>s1.png</fnBaseBmp><fnPressBmp>s1.png</fnPressBmp></S1>"
                           L"</QmOneStateBmp>"));
}

GameInPlayer::GameInPlayer(const std::string& movie)
{
    // cont holds the category list files and swf holds the movies. The list line "game" is what
    // makes the player open swf\game.swf.
    CreateDirectoryW(m_dir.File(L"cont").c_str(), nullptr);
    CreateDirectoryW(m_dir.File(L"swf").c_str(), nullptr);
    EXPECT_TRUE(WriteBytes(m_dir.File(L"cont\\b01.inb"), "game\r\n"));
    EXPECT_TRUE(WriteBytes(m_dir.File(L"swf\\game.swf"), movie));
    WriteTwoStateButtons(m_dir);
    // The movie control's window class has to exist before the player window creates the control.
    EXPECT_TRUE(CShockwaveFlash::RegisterWindowClass());
}

void GameInPlayer::Play(std::vector<GameStep> gameSteps)
{
    CurrentDirectoryScope scope(m_dir.Path());
    // Definitions are unloaded both before reading and after the dialog closes, so nothing loaded
    // by an earlier test carries over.
    UnloadDefinitions();
    QmDialogInitDef record;
    ReadInitDef(record, L"IDD_TOVALI_DIALOG");
    record.nWidth = 900;
    record.nHeight = 650;
    CTovaliDlg player(record);
    player.SetProgramDirectory(m_dir.Path());
    std::vector<std::function<void(HWND)>> steps;
    // Each declaration step posts OK only if the dialog exists yet. Twelve steps of 100 ms cover
    // the half-second delay with room to spare.
    for (int i = 0; i < kDeclarationSteps; ++i)
        steps.push_back([](HWND) {
            if (CQmDeclareDlg* declaration = FindThreadWindowObject<CQmDeclareDlg>()) {
                declaration->PostMessage(WM_COMMAND, CQmDeclareDlg::kIdOk);
            }
        });
    for (auto& step : gameSteps)
        steps.push_back([&player, step](HWND) { step(player, player.GetFlashPlayer()->Control().GetHwnd()); });
    steps.push_back([&player](HWND) { player.PostMessage(WM_COMMAND, QmDialog::kIdClose); });
    // The script has to stay alive for the whole DoModal call, because its timer drives every step
    // from inside the modal loop.
    TimerScript script(std::move(steps), kStepMs);
    EXPECT_EQ(player.DoModal(), 1);
    UnloadDefinitions();
}
