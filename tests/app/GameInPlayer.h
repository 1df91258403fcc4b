#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "SwfWriter.h"
#include "app/TovaliDlg.h"
#include "support/ErrorBoxRecorder.h"
#include "support/TempFiles.h"

// The player window playing one movie, driven step by step with the mouse and keys a child
// would use. Fixture movies have a stage of this size.
inline constexpr int kStageWidth = 400;
inline constexpr int kStageHeight = 300;
inline constexpr int kTwips = 20;
inline constexpr UINT kStepMs = 100;
// The declaration dialog comes up half a second after the player; this many steps dismiss it.
inline constexpr int kDeclarationSteps = 12;

// Where a stage point is in the movie window, shown whole and centred.
POINT StageToClient(HWND movie, int x, int y);
COLORREF PixelAt(HWND window, POINT at);
bool Near(COLORREF pixel, const swf::Color& color);
LPARAM At(POINT p);
// fscommand(command, arguments) calls one after another, as they compile: getURLs to "FSCommand:<command>".
swf::Actions FsCommands(std::initializer_list<std::pair<std::string, std::string>> calls);
// With TOVALI_SCREENSHOTS set to a folder, what the window shows at this step is kept there.
void Screenshot(HWND window, const wchar_t* name);

// Definitions that give the play and mute buttons their two picture sets, and their images.
void WriteTwoStateButtons(const TempDir& dir);

// One step of a game: the player window and its movie control.
using GameStep = std::function<void(CTovaliDlg&, HWND)>;

// The player on a catalogue of one programme, the given movie, for as long as `steps` take;
// the declaration dialog is dismissed first. The play and mute buttons show their state.
class GameInPlayer {
public:
    explicit GameInPlayer(const std::string& movie);

    void Play(std::vector<GameStep> gameSteps);

private:
    TempDir m_dir;
    ErrorBoxRecorder m_boxes;
};
