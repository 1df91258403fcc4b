#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>

// A folder of the shell for the current user, or empty.
std::wstring KnownFolder(REFKNOWNFOLDERID id);

struct Shortcut {
    std::wstring target;
    std::wstring directory;
};

// What a shortcut file starts and where; empty when it cannot be read. Needs COM.
Shortcut ReadShortcut(const std::wstring& path);
