/*
 * Records a sound sink through parec running on the host and places the recording on the
 * performance-counter clock. Start launches parec in the background through the host shell, then
 * starts a thread that watches the output file grow. From each growth the thread derives when the
 * first sample was heard. Take reads the file into a Recording that keeps the left channel of each
 * frame. Recording then maps times to sample indices and cuts windows from them. Stop kills parec
 * and waits for it to exit, then stops the watching thread.
 */
#include "SinkRecording.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
// Two 16-bit channels, as parec is asked to write.
constexpr int kBytesPerFrame = 4;
}

double NowMs()
{
    // The frequency is read once and kept; only the counter is read on each call.
    static const double frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return static_cast<double>(value.QuadPart);
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    // Counter ticks × 1000 / ticks per second gives milliseconds.
    return static_cast<double>(counter.QuadPart) * 1000.0 / frequency;
}

size_t Recording::IndexAt(double ms) const
{
    // For example, with startMs 1000, the moment 1500 gives 0.5 s × 44100 = index 22050. Times
    // before the start give 0 and times past the end give the size.
    const double index = (ms - startMs) * kRate / 1000.0;
    return static_cast<size_t>(std::clamp(index, 0.0, static_cast<double>(samples.size())));
}

std::span<const int16_t> Recording::Between(double fromMs, double toMs) const
{
    const size_t from = IndexAt(fromMs);
    // max keeps the length at zero when `toMs` lies before `fromMs`.
    return std::span(samples).subspan(from, std::max(from, IndexAt(toMs)) - from);
}

std::span<const int16_t> Recording::Around(double ms, size_t count) const
{
    // The centre index less half the count. The window must lie wholly inside the samples, or
    // nothing is returned.
    const double first = (ms - startMs) * kRate / 1000.0 - static_cast<double>(count) / 2;
    if (first < 0 || first + static_cast<double>(count) > static_cast<double>(samples.size()))
        return {};
    return std::span(samples).subspan(static_cast<size_t>(first), count);
}

bool SinkRecorder::Start(const std::string& sink, std::string& error)
{
    m_file = m_shell.Folder() + L"sink.raw";
    // Short fragments keep the arrival times close to the moments heard; the time limit
    // ends the recorder should the test never stop it.
    const auto started = m_shell.Run("timeout 300 parec --raw --format=s16le --rate=44100 --channels=2 "
                                     "--latency-msec=10 -d '" + sink + ".monitor' >'" + m_shell.UnixPath(L"sink.raw") +
                                     "' 2>'" + m_shell.UnixPath(L"parec.err") + "' & echo $! >'" +
                                     m_shell.UnixPath(L"parec.pid") + "'");
    // The command ends at once because parec runs in the background; a zero status only means it
    // was launched and its process ID saved.
    if (!started || started->status != 0) {
        error = "parec could not be started";
        return false;
    }
    m_running = true;
    // The watcher updates the frame count and start time under the lock while the test thread
    // reads them.
    m_watcher = std::jthread([this](std::stop_token stop) { Watch(stop); });
    const double deadline = NowMs() + 2000;
    // Waits up to two seconds for the first bytes; an empty file means parec found no such monitor
    // or failed.
    while (RecordedFrames() == 0 && NowMs() < deadline)
        Sleep(10);
    if (RecordedFrames() > 0)
        return true;
    std::ifstream reason(std::filesystem::path(m_shell.Folder() + L"parec.err"));
    // The first line of parec's error output becomes the reason.
    std::getline(reason, error);
    error = "parec recorded nothing from " + sink + ".monitor: " + error;
    Stop();
    return false;
}

void SinkRecorder::Stop()
{
    if (!m_running)
        return;
    m_running = false;
    const std::string pid = "$(cat '" + m_shell.UnixPath(L"parec.pid") + "')";
    // Waits until the process has gone, so the file is complete when Take reads it.
    m_shell.Run("kill " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.02; done");
    // Assigning an empty thread requests a stop on the watcher and joins it.
    m_watcher = {};
}

int64_t SinkRecorder::RecordedFrames() const
{
    std::lock_guard lock(m_lock);
    return m_frames;
}

void SinkRecorder::Watch(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        const double now = NowMs();
        if (GetFileAttributesExW(m_file.c_str(), GetFileExInfoStandard, &data)) {
            // The file size from its two 32-bit halves.
            const int64_t bytes = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            std::lock_guard lock(m_lock);
            // Only growth counts. Each new count gives a candidate start: for example, 44100
            // frames seen at 5000 ms give 4000 ms, and the smallest candidate is kept.
            if (bytes / kBytesPerFrame > m_frames) {
                m_frames = bytes / kBytesPerFrame;
                m_startMs = std::min(m_startMs, now - static_cast<double>(m_frames) * 1000.0 / Recording::kRate);
            }
        }
        // Polling every 2 ms keeps a late look small.
        Sleep(2);
    }
}

bool SinkRecorder::WaitUntilRecorded(double ms, DWORD timeoutMs) const
{
    const double deadline = NowMs() + timeoutMs;
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            // The recorded span ends at the start plus frames / 44100 seconds; for example, from
            // 4000 ms, 88200 frames reach 6000 ms.
            if (m_frames > 0 && m_startMs + static_cast<double>(m_frames) * 1000.0 / Recording::kRate >= ms)
                return true;
        }
        if (NowMs() > deadline)
            return false;
        Sleep(10);
    }
}

Recording SinkRecorder::Take() const
{
    Recording recording;
    {
        std::lock_guard lock(m_lock);
        recording.startMs = m_startMs;
    }
    std::ifstream in(std::filesystem::path(m_file), std::ios::binary);
    // The file is read whole and may hold more frames than the watcher had counted by then.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() / kBytesPerFrame;
    recording.samples.resize(frames);
    // Each frame's first two bytes, little-endian, give the left-channel sample; the right channel
    // is skipped.
    for (size_t i = 0; i < frames; ++i)
        recording.samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[i * kBytesPerFrame]) |
                                                    static_cast<uint8_t>(bytes[i * kBytesPerFrame + 1]) << 8);
    return recording;
}
