#pragma once
#include <windows.h>

#include <memory>
#include <string>

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// A program started in a job object of its own. Waiting covers every process it
// starts in turn (an uninstaller re-launches itself from a copy), and whatever is
// still running when the object goes is ended with the job.
class JobProcess {
public:
    // Starts commandLine in directory (empty: this process's current directory).
    explicit JobProcess(std::wstring commandLine, const std::wstring& directory = {});

    bool Started() const { return m_process != nullptr; }
    DWORD ProcessId() const { return m_processId; }
    // False when a process of the job is still running after timeoutMs.
    bool WaitForAll(DWORD timeoutMs) const;
    // The exit code of the started process, or STILL_ACTIVE.
    DWORD ExitCode() const;
    // Ends every process of the job and waits for the started one to be gone.
    void Terminate() const;

private:
    DWORD ActiveProcesses() const;

    UniqueHandle m_job;
    UniqueHandle m_process;
    DWORD m_processId = 0;
};
