#include "app/AudioOutput.h"

using Microsoft::WRL::ComPtr;

namespace {
int g_liveDevices = 0;

ComPtr<IAudioClient> DefaultDeviceClient()
{
    ComPtr<IMMDeviceEnumerator> devices;
    ComPtr<IMMDevice> device;
    ComPtr<IAudioClient> client;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&devices))) ||
        FAILED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device)) ||
        FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, &client)))
        return nullptr;
    return client;
}

bool InitializeShared(IAudioClient& client)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = CAudioOutput::kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = CAudioOutput::kRate * 4;
    // The device's own format may differ: the audio engine converts, where it knows how.
    constexpr DWORD kConvert = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
    return SUCCEEDED(client.Initialize(AUDCLNT_SHAREMODE_SHARED, kConvert, CAudioOutput::kQueue, 0, &format, nullptr));
}

}

CAudioOutput::CComScope::~CComScope()
{
    if (m_owned)
        CoUninitialize();
}

CAudioOutput::~CAudioOutput()
{
    Close();
}

int CAudioOutput::LiveDevices()
{
    return g_liveDevices;
}

bool CAudioOutput::Open()
{
    if (m_client)
        return true;
    m_com.emplace();
    ComPtr<IAudioClient> client = DefaultDeviceClient();
    if (!client || !InitializeShared(*client.Get()) || FAILED(client->GetBufferSize(&m_bufferFrames)) ||
        FAILED(client->GetService(IID_PPV_ARGS(&m_render))) || FAILED(client->GetService(IID_PPV_ARGS(&m_clock))) ||
        FAILED(m_clock->GetFrequency(&m_clockFrequency)) || m_clockFrequency == 0) {
        m_render.Reset();
        m_clock.Reset();
        m_com.reset();
        return false;
    }
    // Without a volume of its own the output still plays; it just cannot be muted here.
    client->GetService(IID_PPV_ARGS(&m_volume));
    m_client = std::move(client);
    ++g_liveDevices;
    m_written = 0;
    SetMuted(m_muted);
    return Start();
}

bool CAudioOutput::Start()
{
    if (SUCCEEDED(m_client->Start()))
        return true;
    Close();
    return false;
}

void CAudioOutput::Close()
{
    if (!m_client)
        return;
    m_client->Stop();
    m_volume.Reset();
    m_clock.Reset();
    m_render.Reset();
    m_client.Reset();
    m_com.reset();
    --g_liveDevices;
}

void CAudioOutput::Reset()
{
    if (!m_client)
        return;
    // A stream is reset only while stopped; its clock starts from zero again.
    m_client->Stop();
    m_client->Reset();
    m_written = 0;
    Start();
}

void CAudioOutput::SetMuted(bool muted)
{
    m_muted = muted;
    if (m_volume)
        m_volume->SetMute(muted, nullptr);
}

void CAudioOutput::Pump(const Source& source)
{
    if (!m_client)
        return;
    UINT32 queued = 0;
    if (FAILED(m_client->GetCurrentPadding(&queued)) || queued >= m_bufferFrames)
        return;
    const UINT32 frames = m_bufferFrames - queued;
    BYTE* data = nullptr;
    if (FAILED(m_render->GetBuffer(frames, &data)))
        return;
    source(reinterpret_cast<int16_t*>(data), frames);
    if (SUCCEEDED(m_render->ReleaseBuffer(frames, 0)))
        m_written += frames;
}

int64_t CAudioOutput::QueuedFrames() const
{
    UINT64 position = 0;
    if (!m_clock || FAILED(m_clock->GetPosition(&position, nullptr)))
        return 0;
    const auto heard = static_cast<int64_t>(position * kRate / m_clockFrequency);
    return heard >= m_written ? 0 : m_written - heard;
}
