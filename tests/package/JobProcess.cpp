/*
 * Runs a command line inside a job object that ends every member process once the job handle
 * closes, so a test can wait for or stop a whole tree of processes. The constructor creates the
 * job first, starts the process suspended, assigns it to the job and only then resumes it. On any
 * failure `Started()` stays false, and the other methods return early or report defaults.
 * `WaitForAll` polls both the started process and the job's count of active processes, so it
 * succeeds only once every process in the job has exited.
 */
#include "JobProcess.h"

namespace {
constexpr DWORD kPollMs = 50;
constexpr DWORD kTerminateWaitMs = 10000;

// Returns a null handle if the job cannot be created or its limit cannot be set. The constructor
// then returns early and leaves the object unstarted.
UniqueHandle CreateKillOnCloseJob()
{
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job)
        return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // With this limit, closing the last handle to the job (`m_job`'s destructor) ends every
    // process still in it.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof(limits)))
        job.reset();
    return job;
}
}

JobProcess::JobProcess(std::wstring commandLine, const std::wstring& directory)
    : m_job(CreateKillOnCloseJob())
{
    if (!m_job)
        return;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // Suspended until it is in the job, so nothing it starts can escape.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                        nullptr, directory.empty() ? nullptr : directory.c_str(), &startup, &info))
        return;
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    // On failure the suspended process is killed before it has run any code. Its handles close
    // with the locals, and `m_process` stays null.
    if (!AssignProcessToJobObject(m_job.get(), process.get())) {
        TerminateProcess(process.get(), 1);
        return;
    }
    ResumeThread(thread.get());
    // The process handle is kept only after every step succeeded, so `Started()` means the process
    // is running inside the job.
    m_process = std::move(process);
    m_processId = info.dwProcessId;
}

DWORD JobProcess::ActiveProcesses() const
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    // A failed query counts as no active processes.
    if (!QueryInformationJobObject(m_job.get(), JobObjectBasicAccountingInformation, &accounting,
                                   sizeof(accounting), nullptr))
        return 0;
    return accounting.ActiveProcesses;
}

bool JobProcess::WaitForAll(DWORD timeoutMs) const
{
    if (!Started())
        return true;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // Keeps waiting while the started process is unsignalled or any process of the job is still
    // alive. A child that outlives its parent therefore still holds the wait.
    while (WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT || ActiveProcesses() > 0) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(kPollMs);
    }
    return true;
}

DWORD JobProcess::ExitCode() const
{
    // An unstarted object reports `STILL_ACTIVE`, the same as a running process.
    DWORD code = STILL_ACTIVE;
    if (Started())
        GetExitCodeProcess(m_process.get(), &code);
    return code;
}

void JobProcess::Terminate() const
{
    if (!Started())
        return;
    // Ends every process of the job with exit code 1. Only the started process is waited for, for
    // up to 10 seconds.
    TerminateJobObject(m_job.get(), 1);
    WaitForSingleObject(m_process.get(), kTerminateWaitMs);
}
