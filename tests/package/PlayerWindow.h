#pragma once
#include <windows.h>

class JobProcess;

// Waits for the player's main window: shown, owned by no other window and
// holding the movie control. Null when the process ends or timeoutMs passes first.
HWND WaitForMainWindow(const JobProcess& player, DWORD timeoutMs);
