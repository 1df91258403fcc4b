#include "app/ShockwaveFlash.h"

#include <windowsx.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "app/AcmMp3Decoder.h"
#include "app/GdiGlyphSource.h"
#include "movie/Player.h"
#include "movie/script/TargetPath.h"

namespace {
static_assert(CAudioOutput::kRate == movie::kOutputRate, "the device plays what the mixer makes");

int64_t NowMs()
{
    return static_cast<int64_t>(GetTickCount64());
}

}

CShockwaveFlash::CShockwaveFlash()
    : m_glyphs(std::make_unique<GdiGlyphSource>()), m_player(std::make_unique<movie::Player>())
{
    m_player->setMp3Decoders(&CAcmMp3Decoder::Create);
    m_player->setSystemFont(m_glyphs.get());
    m_player->setCommandHandler(
        [this](std::string_view command, std::string_view arguments) { OnMovieCommand(command, arguments); });
}

CShockwaveFlash::~CShockwaveFlash() = default;

const wchar_t* CShockwaveFlash::ClassName()
{
    return L"TovaliMovieControl";
}

bool CShockwaveFlash::RegisterWindowClass()
{
    return CWnd::RegisterWindowClass(ClassName(), CS_DBLCLKS);
}

bool CShockwaveFlash::Create(const wchar_t* windowName, DWORD style, const RECT& rect, HWND parent,
                             UINT id)
{
    return CreateEx(0, ClassName(), windowName, style, rect, parent, id);
}

int CShockwaveFlash::OnCreate(CREATESTRUCTW&)
{
    SetTimer(kTickTimer, kTickMs);
    return 0;
}

void CShockwaveFlash::OnDestroy()
{
    KillTimer(kTickTimer);
    StopSoundOutput();
}

// Called with the engine lock held.
void CShockwaveFlash::StartSoundOutput()
{
    // The old movie's queued sound goes at once; a missing device is simply no sound.
    if (m_audio.IsOpen()) {
        m_audio.Reset();
        return;
    }
    if (m_audio.Open())
        m_feeder.emplace(m_engineLock, [this] {
            m_audio.Pump([this](int16_t* samples, size_t frames) { m_player->mixAudio(samples, frames); });
        });
}

void CShockwaveFlash::StopSoundOutput()
{
    // Joined without the lock, which the thread takes to finish its round.
    m_feeder.reset();
    m_audio.Close();
}

void CShockwaveFlash::Repaint()
{
    m_frameStale = true;
    Invalidate(false);
}

void CShockwaveFlash::SetBackgroundColor(long color)
{
    if (!Usable())
        return;
    Engine()->setBackgroundColor(static_cast<int32_t>(color));
    Repaint();
}

movie::LoadResult CShockwaveFlash::LoadMovie(long layer, const std::wstring& path)
{
    // Only the base layer exists in this control.
    if (!Usable() || layer != 0)
        return movie::LoadResult::ReadFailed;
    // One step: the sound thread must not queue the new movie's sound before the old goes.
    const CEngine engine = Engine();
    const movie::LoadResult result = engine->loadFile(std::filesystem::path(path));
    if (result != movie::LoadResult::Ok && engine->hasMovie())
        return result;
    m_stoppedItselfOnLoad = engine->hasMovie() && !engine->isPlaying();
    StartSoundOutput();
    engine->tick(NowMs());
    Repaint();
    return result;
}

void CShockwaveFlash::Stop()
{
    StopPlay();
}

void CShockwaveFlash::Play()
{
    if (!Usable())
        return;
    const CEngine engine = Engine();
    // The first frame already ran while loading; a movie that stopped there (a game waiting for
    // its start button) stays, as it would had the host's Play come before that frame.
    if (std::exchange(m_stoppedItselfOnLoad, false)) {
        engine->resumeSound();
    } else if (!engine->isPlaying()) {
        // The device holds the silence of the pause: it goes, and the sound the pause dropped
        // is heard again from the start of the frame shown.
        m_audio.Reset();
        engine->play();
        engine->gotoFrame(engine->currentFrame());
    }
    engine->tick(NowMs());
}

void CShockwaveFlash::StopPlay()
{
    if (!Usable())
        return;
    const CEngine engine = Engine();
    engine->pause();
    // What the device holds would play on for a fifth of a second and more.
    m_audio.Reset();
}

bool CShockwaveFlash::IsPlaying()
{
    return Usable() && Engine()->isPlaying();
}

void CShockwaveFlash::GotoFrame(long frame)
{
    if (!Usable())
        return;
    m_stoppedItselfOnLoad = false;
    Engine()->gotoFrame(static_cast<int>(frame));
    Repaint();
}

long CShockwaveFlash::CurrentFrame()
{
    return Usable() ? Engine()->currentFrame() : 0;
}

long CShockwaveFlash::TotalFrames()
{
    return Usable() ? Engine()->totalFrames() : 0;
}

bool CShockwaveFlash::HasMovie()
{
    return Usable() && Engine()->hasMovie();
}

double CShockwaveFlash::FrameRate()
{
    return HasMovie() ? Engine()->frameRate() : 0;
}

void CShockwaveFlash::NotifyParent(WORD code)
{
    // Posted: the parent may move this window, which must not happen inside the movie's scripts.
    ::PostMessageW(GetParent(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(GetHwnd()));
}

void CShockwaveFlash::OnMovieCommand(std::string_view command, std::string_view arguments)
{
    // Names and arguments are matched without regard to ASCII case, as the platform did.
    if (!movie::script::equalsFolded(command, "fullscreen"))
        return;
    if (movie::script::equalsFolded(arguments, "true"))
        NotifyParent(kNotifyFullScreen);
    else if (movie::script::equalsFolded(arguments, "false"))
        NotifyParent(kNotifyWindowed);
}

void CShockwaveFlash::SetSoundMuted(bool muted)
{
    // The sound thread reads the output's state under the same lock; the engine is not needed.
    const std::lock_guard guard(m_engineLock);
    m_audio.SetMuted(muted);
}

// The sound thread keeps the device fed; the frames follow what the device says was heard.
bool CShockwaveFlash::Advance()
{
    const CEngine engine = Engine();
    std::optional<int64_t> heard;
    if (m_audio.IsOpen())
        heard = engine->sound().mixedFrames() - m_audio.QueuedFrames();
    return engine->tick(NowMs(), heard);
}

void CShockwaveFlash::OnTick()
{
    if (Advance())
        UpdateFrame();
}

// Redraws only what changed in the kept frame and asks for just that part to be shown.
void CShockwaveFlash::UpdateFrame()
{
    const RECT client = GetClientRect();
    if (m_frameStale || m_frame.Width() != client.right - client.left ||
        m_frame.Height() != client.bottom - client.top) {
        Repaint();
        return;
    }
    const movie::PixelRect area = Engine()->renderUpdate(static_cast<uint32_t*>(m_frame.Bits()), m_frame.Width(),
                                                         m_frame.Height(), m_frame.Pitch());
    if (area.empty())
        return;
    const RECT changed{area.x0, area.y0, area.x1, area.y1};
    InvalidateRect(&changed, false);
}

void CShockwaveFlash::OnMouseMove(LPARAM lParam)
{
    if (!m_trackingLeave) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, GetHwnd(), 0};
        m_trackingLeave = TrackMouseEvent(&track) != FALSE;
    }
    if (Engine()->mouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
        UpdateFrame();
}

void CShockwaveFlash::OnButtonDown()
{
    // Captured, a press dragged out of the window still ends here.
    ::SetCapture(GetHwnd());
    if (Engine()->mouseDown())
        UpdateFrame();
}

void CShockwaveFlash::OnButtonUp()
{
    if (::GetCapture() == GetHwnd())
        ::ReleaseCapture();
    if (Engine()->mouseUp())
        UpdateFrame();
}

namespace {

// The keys that edit the focused text field, besides going to the movie as keys.
std::optional<movie::EditKey> EditKeyOf(int code)
{
    static constexpr std::pair<int, movie::EditKey> kKeys[] = {
        {VK_BACK, movie::EditKey::Backspace}, {VK_DELETE, movie::EditKey::Delete},
        {VK_LEFT, movie::EditKey::Left},      {VK_RIGHT, movie::EditKey::Right},
        {VK_HOME, movie::EditKey::Home},      {VK_END, movie::EditKey::End},
        {VK_RETURN, movie::EditKey::Enter},
    };
    for (const auto& [known, edit] : kKeys)
        if (known == code)
            return edit;
    return std::nullopt;
}

}

bool CShockwaveFlash::KeyChanges(bool down, int code)
{
    const CEngine engine = Engine();
    bool changed = down ? engine->keyDown(code) : engine->keyUp(code);
    if (const auto edit = EditKeyOf(code); down && edit)
        changed |= engine->editText(*edit);
    return changed;
}

void CShockwaveFlash::OnKey(bool down, WPARAM key)
{
    if (KeyChanges(down, static_cast<int>(key & 0xFF)))
        UpdateFrame();
}

void CShockwaveFlash::OnChar(WPARAM character)
{
    const auto unit = static_cast<char32_t>(character & 0xFFFF);
    // Backspace, Enter and the like edit through their keys, not as characters typed.
    if (unit < 0x20 || unit == 0x7F)
        return;
    // A character outside the basic plane comes as two halves; the movie takes whole ones.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        m_highSurrogate = unit;
        return;
    }
    char32_t whole = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (m_highSurrogate == 0)
            return;
        whole = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
    }
    m_highSurrogate = 0;
    if (Engine()->character(whole))
        UpdateFrame();
}

void CShockwaveFlash::OnKillFocus()
{
    m_highSurrogate = 0;
    if (Engine()->keyboardLost())
        UpdateFrame();
}

void CShockwaveFlash::OnPress(LPARAM lParam)
{
    // A click on the movie gives it the keyboard.
    ::SetFocus(GetHwnd());
    OnMouseMove(lParam);
    OnButtonDown();
}

void CShockwaveFlash::OnDoubleClick(LPARAM lParam)
{
    OnPress(lParam);
    // Quick clicks on the movie's own buttons stay clicks; a double-click elsewhere is the child's request.
    if (!Engine()->cursorIsHand())
        NotifyParent(kNotifyDoubleClick);
}

void CShockwaveFlash::OnMouseLeave()
{
    m_trackingLeave = false;
    if (Engine()->mouseLeave())
        UpdateFrame();
}

bool CShockwaveFlash::OnSetCursor(WPARAM wParam, LPARAM lParam)
{
    if (reinterpret_cast<HWND>(wParam) != GetHwnd() || LOWORD(lParam) != HTCLIENT)
        return false;
    const CEngine engine = Engine();
    if (engine->pointerHidden())
        ::SetCursor(nullptr);
    else
        ::SetCursor(LoadCursorW(nullptr, engine->cursorIsHand() ? IDC_HAND : IDC_ARROW));
    return true;
}

void CShockwaveFlash::OnDraw(HDC dc)
{
    const RECT client = GetClientRect();
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return;
    if (m_frame.Width() != width || m_frame.Height() != height) {
        if (!m_frame.Create(width, height))
            return;
        m_frameStale = true;
    }
    if (m_frameStale) {
        Engine()->renderUpdate(static_cast<uint32_t*>(m_frame.Bits()), width, height, m_frame.Pitch());
        m_frameStale = false;
    }
    CMemDC memory(dc);
    CSelectObject select(memory.Get(), m_frame.Get());
    BitBlt(dc, 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
}

LRESULT CShockwaveFlash::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_TIMER:
        if (wParam == kTickTimer) {
            OnTick();
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SIZE:
        Engine()->setViewSize(LOWORD(lParam), HIWORD(lParam));
        Repaint();
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(lParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnPress(lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(lParam);
        return 0;
    case WM_LBUTTONUP:
        OnMouseMove(lParam);
        OnButtonUp();
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_SETCURSOR:
        if (OnSetCursor(wParam, lParam))
            return TRUE;
        break;
    case WM_GETDLGCODE:
        // With the focus, every key is the movie's: Tab, arrows, Enter and Esc included.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case WM_KEYUP:
        OnKey(msg == WM_KEYDOWN, wParam);
        return 0;
    case WM_CHAR:
        OnChar(wParam);
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus();
        break;
    default:
        break;
    }
    return CWnd::WndProc(msg, wParam, lParam);
}
