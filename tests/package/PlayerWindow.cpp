/*
 * Finds the shown top-level window of one process that contains a child of the movie control's
 * window class. It polls until that window appears, the process exits or the deadline passes.
 */
#include "PlayerWindow.h"

#include <string>

#include "JobProcess.h"
#include "app/ShockwaveFlash.h"

namespace {
constexpr DWORD kPollMs = 100;

// `EnumChildWindows` also visits nested descendants. The callback stops at the first child whose
// class name, read into a 64-character buffer, equals the movie control's class name.
bool HostsMovieControl(HWND window)
{
    bool found = false;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM out) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (std::wstring(name) != CShockwaveFlash::ClassName())
                return TRUE;
            *reinterpret_cast<bool*>(out) = true;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Skips windows of other processes, hidden windows and owned windows. The first remaining window
// that hosts the movie control wins.
HWND FindMainWindow(DWORD processId)
{
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != search.processId || !IsWindowVisible(window) ||
                GetWindow(window, GW_OWNER) != nullptr || !HostsMovieControl(window))
                return TRUE;
            search.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
}

HWND WaitForMainWindow(const JobProcess& player, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    HWND window = nullptr;
    // The search runs before the exit and deadline checks, so a window found on the last poll is
    // returned even if the process has just ended or the time ran out.
    while ((window = FindMainWindow(player.ProcessId())) == nullptr &&
           player.ExitCode() == STILL_ACTIVE && GetTickCount64() < deadline)
        Sleep(kPollMs);
    return window;
}
