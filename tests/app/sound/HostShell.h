#pragma once
#include <windows.h>

#include <optional>
#include <string>

// Runs shell commands of the machine Wine runs on. Wine starts a Unix program
// but does not wait for it nor pass it pipes, so each command writes its output
// and then its exit status to files in a folder both sides see, and we wait for those.
class HostShell {
public:
    // False outside Wine, or where the folder has no Unix name.
    bool Open(const std::wstring& folder);

    struct Result {
        int status = -1;
        std::string output;
    };
    // Runs `command` with sh and waits for it; nothing when it did not finish within `timeoutMs`.
    std::optional<Result> Run(const std::string& command, DWORD timeoutMs = 5000);

    // The Unix name of a file in the folder.
    std::string UnixPath(const std::wstring& name) const { return m_unixFolder + Narrow(name); }
    const std::wstring& Folder() const { return m_folder; }

    static std::string Narrow(const std::wstring& text);

private:
    std::wstring m_folder;
    std::string m_unixFolder;
    int m_commands = 0;
};
