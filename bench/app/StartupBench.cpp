#include <windows.h>

#include <cstdio>
#include <string>

#include "support/BenchTimer.h"

// Time from starting the player to the first paint of its main window and
// of every visible child of it. Wine signals input idle as soon as the
// starting thread looks at its queue, which can be before the window is
// even shown, so the bench then polls: the window is painted once it is
// visible, answers a message (its modal loop runs) and neither it nor any
// visible child has anything left to paint. Runs the player of the build
// (with the demo catalogue beside it) and ends it after each measurement.
namespace {
constexpr DWORD kTimeoutMs = 20000;

std::wstring PlayerDirectory()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory(path);
    directory.resize(directory.find_last_of(L'\\') + 1);
    return directory + L"..\\..\\player\\";
}

struct WindowSearch {
    DWORD processId = 0;
    HWND found = nullptr;
};

BOOL CALLBACK TakeVisibleTopLevel(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window) || GetWindow(window, GW_OWNER))
        return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK FindUnpaintedChild(HWND child, LPARAM param)
{
    if (!IsWindowVisible(child) || !GetUpdateRect(child, nullptr, FALSE))
        return TRUE;
    *reinterpret_cast<bool*>(param) = true;
    return FALSE;
}

bool IsPainted(HWND window)
{
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &ignored))
        return false;
    if (GetUpdateRect(window, nullptr, FALSE))
        return false;
    bool unpainted = false;
    EnumChildWindows(window, FindUnpaintedChild, reinterpret_cast<LPARAM>(&unpainted));
    return !unpainted;
}

bool WaitForFirstPaint(const PROCESS_INFORMATION& process)
{
    WaitForInputIdle(process.hProcess, kTimeoutMs);
    const ULONGLONG deadline = GetTickCount64() + kTimeoutMs;
    while (GetTickCount64() < deadline) {
        WindowSearch search{process.dwProcessId};
        EnumWindows(TakeVisibleTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr && IsPainted(search.found))
            return true;
        Sleep(1);
    }
    return false;
}

bool StartAndWaitForFirstPaint(const std::wstring& directory)
{
    std::wstring commandLine = L"\"" + directory + L"tovali.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.c_str(), &startup, &process))
        return false;
    const bool painted = WaitForFirstPaint(process);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return painted;
}
}

int wmain()
{
    const std::wstring directory = PlayerDirectory();
    bool ok = true;
    const BenchResult result =
        MeasureMicros([&] { ok = StartAndWaitForFirstPaint(directory) && ok; }, 1, 7);
    if (!ok) {
        std::printf("the player could not be started from %ls\n", directory.c_str());
        return 1;
    }
    PrintBenchResult("process start to first painted main window (demo catalogue)", result);
    return 0;
}
