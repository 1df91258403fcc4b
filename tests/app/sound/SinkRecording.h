#pragma once
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "HostShell.h"

// Milliseconds on the performance counter: the one clock of a sound test.
double NowMs();

// The left channel of a recording and when its first sample was heard.
struct Recording {
    static constexpr int kRate = 44100;

    std::vector<int16_t> samples;
    double startMs = 0;

    double TimeOf(size_t index) const { return startMs + static_cast<double>(index) * 1000.0 / kRate; }
    size_t IndexAt(double ms) const;
    // The samples heard from `fromMs` to `toMs`, cut to what was recorded.
    std::span<const int16_t> Between(double fromMs, double toMs) const;
    // `count` samples centred on the moment `ms`; empty where the recording does not reach.
    std::span<const int16_t> Around(double ms, size_t count) const;
};

// Records what a sink of the sound server plays, through parec on its monitor, into a file.
// The file's growth gives the recording's clock: a thread notes when each part arrived, and
// the earliest arrival, less the length recorded by then, is when the first sample was heard
// (a late look only ever makes that later, so the smallest value is the best one).
class SinkRecorder {
public:
    explicit SinkRecorder(HostShell& shell) : m_shell(shell) {}
    ~SinkRecorder() { Stop(); }
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    // False, with the reason in `error`, when nothing was recorded within two seconds.
    bool Start(const std::string& sink, std::string& error);
    void Stop();
    // Waits until the moment `ms` has been recorded.
    bool WaitUntilRecorded(double ms, DWORD timeoutMs = 3000) const;
    Recording Take() const;

private:
    void Watch(std::stop_token stop);
    int64_t RecordedFrames() const;

    HostShell& m_shell;
    std::wstring m_file;
    bool m_running = false;
    mutable std::mutex m_lock;
    int64_t m_frames = 0;
    double m_startMs = 1e300;
    std::jthread m_watcher;
};
