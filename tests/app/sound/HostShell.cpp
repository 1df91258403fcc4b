/*
 * Lets a test under Wine run commands in the Unix shell of the host. Open turns a Windows folder
 * into its Unix name, using an export that exists only under Wine. Run writes each command into a
 * script in that folder and starts /bin/sh on it through Wine's Z: drive. It then polls until the
 * script's status file appears, and returns the exit status with the combined output, or nothing
 * on timeout. Open must succeed before Run or UnixPath give usable paths.
 */
#include "HostShell.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>

namespace {

// Wine's own export: the Unix name of a Windows path, on the process heap.
using UnixNameFunction = char* (*)(const wchar_t*);

// The export is looked up at run time. An empty result means there is no Wine or the path has no
// Unix name, and Open then fails.
std::string UnixName(const std::wstring& path)
{
    const auto function = reinterpret_cast<UnixNameFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (function == nullptr)
        return {};
    char* name = function(path.c_str());
    if (name == nullptr)
        return {};
    std::string result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

std::string ReadWhole(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}

std::string HostShell::Narrow(const std::wstring& text)
{
    // Each wide character is cut to a char, so only names whose characters fit in a char come
    // through unchanged.
    return std::string(text.begin(), text.end());
}

bool HostShell::Open(const std::wstring& folder)
{
    m_folder = folder;
    m_unixFolder = UnixName(folder);
    if (m_unixFolder.empty())
        return false;
    // A trailing slash lets UnixPath append file names directly.
    if (m_unixFolder.back() != '/')
        m_unixFolder += '/';
    return true;
}

std::optional<HostShell::Result> HostShell::Run(const std::string& command, DWORD timeoutMs)
{
    // A fresh number per command gives each run its own files, so a status file left by an earlier
    // command never ends a later wait.
    const std::wstring name = L"command" + std::to_wstring(++m_commands);
    const std::wstring status = m_folder + name + L".status";
    {
        std::ofstream script(std::filesystem::path(m_folder + name + L".sh"), std::ios::binary);
        // The status file appears whole, by a rename, once the output is complete.
        script << "( " << command << " ) >'" << UnixPath(name + L".out") << "' 2>&1\n"
               << "echo $? >'" << UnixPath(name + L".tmp") << "'\n"
               << "mv '" << UnixPath(name + L".tmp") << "' '" << UnixPath(name + L".status") << "'\n";
    }
    std::wstring line = L"sh \"" + std::wstring(m_unixFolder.begin(), m_unixFolder.end()) + name + L".sh\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // Z: is Wine's drive for the Unix root, so this starts the host's /bin/sh.
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return std::nullopt;
    // The handles are not waited on; completion is seen only through the status file.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    // Polls every 5 ms; on timeout the command may still be running and its files stay behind.
    while (GetFileAttributesW(status.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() > end)
            return std::nullopt;
        Sleep(5);
    }
    // atoi reads the number the script echoed, such as "0\n" giving 0.
    return Result{std::atoi(ReadWhole(status).c_str()), ReadWhole(m_folder + name + L".out")};
}
