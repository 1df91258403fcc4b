#pragma once
#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <optional>

// Sound output through a shared audio client of the default device: 44.1 kHz 16-bit stereo in
// a short queue. No callback: the owner calls Pump() often to fill what the device has played.
// The device's own clock says what has been heard, the sound server's latency included.
class CAudioOutput {
public:
    // Fills `frames` interleaved stereo frames.
    using Source = std::function<void(int16_t* samples, size_t frames)>;

    static constexpr int kRate = 44100;
    static constexpr REFERENCE_TIME kQueue = 2'000'000;  // 200 ms, in 100 ns units

    CAudioOutput() = default;
    ~CAudioOutput();
    CAudioOutput(const CAudioOutput&) = delete;
    CAudioOutput& operator=(const CAudioOutput&) = delete;

    // False when there is no sound device; everything else then does nothing.
    bool Open();
    void Close();
    bool IsOpen() const { return m_client != nullptr; }

    void Pump(const Source& source);
    // Drops what is queued, at once, and counts from zero again.
    void Reset();
    // Silences this output without touching the rest of the system; kept across Open().
    void SetMuted(bool muted);
    // Frames given to the device and not yet heard.
    int64_t QueuedFrames() const;

    // Devices open in this process, for leak checks.
    static int LiveDevices();

private:
    bool Start();

    // COM for this thread while the device is open; the audio client's objects are free-threaded.
    class CComScope {
    public:
        CComScope() : m_owned(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
        ~CComScope();
        CComScope(const CComScope&) = delete;
        CComScope& operator=(const CComScope&) = delete;

    private:
        bool m_owned = false;
    };

    std::optional<CComScope> m_com;
    Microsoft::WRL::ComPtr<IAudioClient> m_client;
    Microsoft::WRL::ComPtr<IAudioRenderClient> m_render;
    Microsoft::WRL::ComPtr<IAudioClock> m_clock;
    Microsoft::WRL::ComPtr<ISimpleAudioVolume> m_volume;
    UINT32 m_bufferFrames = 0;
    UINT64 m_clockFrequency = 0;
    int64_t m_written = 0;
    bool m_muted = false;
};
